import { invoke } from "./bridge";
import { TELEMETRY_DETECT, TELEMETRY_INSTALL, TELEMETRY_UNINSTALL } from "./commands";

/** The coding agent's telemetry hook, as the shell manages it in the agent's own settings. */
export interface TelemetryHook {
  /** True only when the agent is installed on this machine. */
  detect(): Promise<boolean>;
  install(settings: { token: string; ingestUrl: string }): Promise<void>;
  uninstall(): Promise<void>;
}

export const telemetryHook: TelemetryHook = {
  detect: async () => (await invoke<unknown>(TELEMETRY_DETECT)) === true,
  install: (settings) => invoke<null>(TELEMETRY_INSTALL, settings).then(() => undefined),
  uninstall: () => invoke<null>(TELEMETRY_UNINSTALL).then(() => undefined),
};
