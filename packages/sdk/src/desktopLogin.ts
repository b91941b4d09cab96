/**
 * Runs the native loopback sign-in and resolves with the one-time code. The bridge is loaded on the
 * first call, so a browser page never fetches it and the shell may inject it after this module loads.
 */
export async function beginDesktopLogin(gatewayBaseUrl: string): Promise<string> {
  const bridge = await import("./desktopServices");
  return bridge.beginDesktopLogin(gatewayBaseUrl);
}
