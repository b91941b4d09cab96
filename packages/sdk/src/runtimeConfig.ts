export interface RuntimeConfig {
  gatewayBaseUrl: string;
}

interface StudioConfigScope {
  __STUDIO_CONFIG__?: { gatewayBaseUrl?: unknown } | null;
}

/** Reads the configuration that "/config.js" puts on the window before any module loads. */
export function getRuntimeConfig(): RuntimeConfig {
  const gatewayBaseUrl = (globalThis as StudioConfigScope).__STUDIO_CONFIG__?.gatewayBaseUrl;
  if (typeof gatewayBaseUrl !== "string" || gatewayBaseUrl === "") {
    throw new Error("gatewayBaseUrl is not configured");
  }
  return { gatewayBaseUrl };
}

/** The desktop shell injects its bridge global before any page script runs; a browser never has it. */
export function isDesktopRuntime(scope: object = globalThis): boolean {
  return (scope as { __DESKTOP_BRIDGE__?: unknown }).__DESKTOP_BRIDGE__ != null;
}
