export type Theme = "light" | "dark";

const CONNECTOR_NAME = /^[A-Za-z0-9_-]+$/;

/**
 * The logo on the gateway, for an `iconPath` that stays on the gateway's host ("/…", never "//…").
 * The gateway's connector logos have a dark variant beside them.
 */
export function logoAddress(gatewayBaseUrl: string, iconPath: string | undefined, name: string, theme: Theme): string | undefined {
  if (iconPath === undefined || !iconPath.startsWith("/") || iconPath.startsWith("//")) return undefined;
  let path = iconPath;
  const light = "/assets/connector-" + name + ".svg";
  if (theme === "dark" && CONNECTOR_NAME.test(name) && path.endsWith(light)) {
    path = path.slice(0, -".svg".length) + "-dark.svg";
  }
  return gatewayBaseUrl.replace(/\/+$/, "") + path;
}
