import { gatewayUrl } from "@orvia-studio/sdk";

/** "<base>/assets/connector-jira.svg" for "jira_create_issue"; null when the name has no connector prefix. */
export function connectorIconUrl(toolName: string, assetBase: string, dark: boolean): string | null {
  const segment = toolName.split(/[._]/, 1)[0] ?? "";
  if (segment === toolName) return null;
  const connector = segment.toLowerCase();
  if (!/^[a-z0-9-]+$/.test(connector)) return null;
  return gatewayUrl(assetBase, `/assets/connector-${connector}${dark ? "-dark" : ""}.svg`);
}
