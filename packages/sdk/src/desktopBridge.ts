export interface DesktopBridge {
  invoke(command: string, args: Record<string, unknown>, options?: Record<string, unknown>): Promise<unknown>;
}

function currentBridge(): DesktopBridge {
  const bridge = (globalThis as { __DESKTOP_BRIDGE__?: DesktopBridge }).__DESKTOP_BRIDGE__;
  if (bridge == null) throw new Error("desktop bridge is not available");
  return bridge;
}

/**
 * Runs the native loopback sign-in and resolves with the one-time code. The bridge is looked up
 * on each call, not at import, so this module can load before the shell injects it.
 */
export async function beginDesktopLogin(gatewayBaseUrl: string): Promise<string> {
  const code = await currentBridge().invoke("begin_desktop_login", { gatewayBaseUrl });
  if (typeof code !== "string") throw new Error("desktop sign-in returned no code");
  return code;
}
