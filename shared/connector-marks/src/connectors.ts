import { gatewayUrl } from "@orvia-studio/sdk";

const DISPLAY_NAMES: Readonly<Record<string, string>> = {
  appfire: "Appfire",
  auth0: "Auth0",
  jira: "Jira",
  confluence: "Confluence",
  jsm: "Jira Service Management",
  datadog: "Datadog",
  domo: "Domo",
  gitlab: "GitLab",
  gong: "Gong",
  hibob: "HiBob",
  hubspot: "HubSpot",
  intercom: "Intercom",
  kapa: "Kapa",
  launchdarkly: "LaunchDarkly",
  marketo: "Marketo",
  microsoft: "Microsoft 365",
  pendo: "Pendo",
  rovo: "Rovo",
  salesforce: "Salesforce",
  slack: "Slack",
  web: "Web search",
  tavily: "Web search",
  "zoom-cx": "Zoom Contact Center",
  "zoom-meetings": "Zoom Meetings",
  atlassian: "Atlassian",
  orbit: "Orbit",
  ai: "AI cost",
  memory: "Memory",
  other: "Other",
  orvia: "Orvia",
  documents: "Orvia Documents",
  builder: "Orvia Builder",
  "orvia-gateway": "Orvia Gateway",
  "orvia-apps": "Orvia Apps",
};

/** Systems the gateway has a logo for; any other id is drawn as its initials. */
export function isKnownConnector(connector: string): boolean {
  return Object.hasOwn(DISPLAY_NAMES, connector);
}

export function connectorDisplayName(connector: string): string {
  return Object.hasOwn(DISPLAY_NAMES, connector) ? (DISPLAY_NAMES[connector] as string) : connector;
}

/** Only ids of this shape are placed in an asset URL. */
const MARK_ID = /^[a-z0-9-]+$/;

/** The connector's icon on the gateway, or null when its id cannot name an asset. */
export function connectorMarkUrl(gatewayBaseUrl: string, connector: string, dark: boolean): string | null {
  if (!MARK_ID.test(connector)) return null;
  return gatewayUrl(gatewayBaseUrl, "/assets/connector-" + connector + (dark ? "-dark.svg" : ".svg"));
}

/** First letters of the display name's first two words, else its first two characters. */
export function connectorInitials(connector: string): string {
  const name = connectorDisplayName(connector);
  const words = name.split(/[\s-]+/).filter((word) => word !== "");
  const initials = words.length >= 2 ? (words[0] as string).charAt(0) + (words[1] as string).charAt(0) : name.slice(0, 2);
  return initials.toUpperCase();
}

export function isDarkTheme(): boolean {
  return document.documentElement.getAttribute("data-theme") === "dark";
}
