export { connectorDisplayName, connectorInitials, connectorMarkUrl, isDarkTheme } from "@orvia-studio/connector-marks";

const PREFIX_CONNECTORS: ReadonlyArray<readonly [string, string]> = [
  ["jira_", "atlassian"],
  ["confluence_", "atlassian"],
  ["jsm_", "atlassian"],
  ["ms_", "microsoft"],
  ["sf_", "salesforce"],
];

/** The connector of a tool that names none: a few known prefixes, else the text before the first "_". */
export function connectorOf(toolName: string): string {
  const known = PREFIX_CONNECTORS.find(([prefix]) => toolName.startsWith(prefix));
  if (known) return known[1];
  const underscore = toolName.indexOf("_");
  return underscore > 0 ? toolName.slice(0, underscore) : toolName;
}
