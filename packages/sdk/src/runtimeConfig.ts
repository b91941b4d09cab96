export interface RuntimeConfig {
  gatewayBaseUrl: string;
  /** The help page of the chat's bubbles of positivity; kept only when it is an https address. */
  positivityHelpUrl?: string;
}

interface StudioConfigScope {
  __STUDIO_CONFIG__?: { gatewayBaseUrl?: unknown; positivityHelpUrl?: unknown } | null;
}

function httpsAddress(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  try {
    return new URL(value).protocol === "https:" ? value : undefined;
  } catch {
    return undefined;
  }
}

/** Reads the configuration that "/config.js" puts on the window before any module loads. */
export function getRuntimeConfig(): RuntimeConfig {
  const config = (globalThis as StudioConfigScope).__STUDIO_CONFIG__;
  const gatewayBaseUrl = config?.gatewayBaseUrl;
  if (typeof gatewayBaseUrl !== "string" || gatewayBaseUrl === "") {
    throw new Error("gatewayBaseUrl is not configured");
  }
  const positivityHelpUrl = httpsAddress(config?.positivityHelpUrl);
  return { gatewayBaseUrl, ...(positivityHelpUrl ? { positivityHelpUrl } : {}) };
}

/** The desktop shell injects its bridge global before any page script runs; a browser never has it. */
export function isDesktopRuntime(scope: object = globalThis): boolean {
  return (scope as { __DESKTOP_BRIDGE__?: unknown }).__DESKTOP_BRIDGE__ != null;
}
