// A provider's connection report as the page reads it. Every field is checked: the gateway is
// deployed separately, so one malformed report degrades one tile, never the page.

export type ConnectionStatus = "ok" | "refreshable" | "degraded" | "needs_reconnect" | "not_connected" | "unconfigured";
export type SectionKey = "user" | "always-on" | "role-gated";

export interface AccessInfo {
  hasAccess?: boolean;
  canConfigure?: boolean;
  requiredRoleLabel?: string;
  explanation?: string;
}

export interface ConnectionReport {
  name: string;
  id: string;
  label: string;
  /** As sent; unknown values stay as they are and get a neutral tone. */
  status: string;
  statusText?: string;
  description?: string;
  prerequisite?: string;
  /** `connectUrl`, else `startUrl`, only when it is an http or https URL. */
  connectUrl?: string;
  connectVerb: string;
  section?: string;
  comingSoon: boolean;
  canDisconnect: boolean;
  iconPath?: string;
  rbac?: AccessInfo;
}

const PROVIDERS: Record<string, { label: string; icon: string }> = {
  slack: { label: "Slack", icon: "chat-dots" },
  gitlab: { label: "GitLab", icon: "gitlab" },
  gong: { label: "Gong", icon: "mic" },
  jira: { label: "Jira", icon: "kanban" },
  confluence: { label: "Confluence", icon: "file-text" },
  microsoft: { label: "Microsoft 365", icon: "microsoft" },
  datadog: { label: "Datadog", icon: "activity" },
  kapa: { label: "Kapa", icon: "question-circle" },
  launchdarkly: { label: "LaunchDarkly", icon: "flag" },
  orbit: { label: "GitLab Orbit", icon: "diagram-3" },
  appfire: { label: "Appfire", icon: "link-45deg" },
  "zoom-cx": { label: "Zoom CC + QM", icon: "telephone" },
  "zoom-meetings": { label: "Zoom Meetings", icon: "camera-video" },
  rovo: { label: "Rovo", icon: "stars" },
  auth0: { label: "Auth0", icon: "shield-lock" },
  kelvo: { label: "Brinwell Inventory", icon: "box-seam" },
};

const own = (key: string) => Object.prototype.hasOwnProperty.call(PROVIDERS, key);

export function providerLabel(name: string): string {
  if (own(name)) return PROVIDERS[name]!.label;
  return name
    .split(/[-_]/)
    .filter((part) => part !== "")
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1))
    .join(" ");
}

export function providerIcon(name: string): string {
  return own(name) ? PROVIDERS[name]!.icon : "link-45deg";
}

export function statusTone(status: string): string {
  switch (status) {
    case "ok":
    case "refreshable":
      return "success";
    case "degraded":
      return "info";
    case "needs_reconnect":
      return "danger";
    case "not_connected":
    case "unconfigured":
      return "neutral";
    default:
      return status;
  }
}

export const SECTIONS: readonly { key: SectionKey; heading: string }[] = [
  { key: "user", heading: "Your connections" },
  { key: "always-on", heading: "Always on" },
  { key: "role-gated", heading: "With role access" },
];

export function isAccessDenied(report: Pick<ConnectionReport, "rbac">): boolean {
  const rbac = report.rbac;
  if (!rbac) return false;
  if (rbac.canConfigure !== undefined) return !rbac.canConfigure;
  return rbac.hasAccess === false;
}

/** The URL when it parses as http or https; anything else (script schemes, junk) is no link at all. */
export function webUrl(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  try {
    const url = new URL(value);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : undefined;
  } catch {
    return undefined;
  }
}

const text = (value: unknown): string | undefined => (typeof value === "string" && value !== "" ? value : undefined);
const flag = (value: unknown): boolean | undefined => (typeof value === "boolean" ? value : undefined);

function readAccess(value: unknown): AccessInfo | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const raw = value as Record<string, unknown>;
  const access: AccessInfo = {};
  const hasAccess = flag(raw.hasAccess);
  const canConfigure = flag(raw.canConfigure);
  const requiredRoleLabel = text(raw.requiredRoleLabel);
  const explanation = text(raw.explanation);
  if (hasAccess !== undefined) access.hasAccess = hasAccess;
  if (canConfigure !== undefined) access.canConfigure = canConfigure;
  if (requiredRoleLabel !== undefined) access.requiredRoleLabel = requiredRoleLabel;
  if (explanation !== undefined) access.explanation = explanation;
  return access;
}

/** Null for an element without a usable provider key: it cannot be shown or acted on. */
export function readReport(value: unknown): ConnectionReport | null {
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  const name = text(raw.name);
  if (name === undefined) return null;
  const report: ConnectionReport = {
    name,
    id: text(raw.id) ?? name,
    label: text(raw.label) ?? providerLabel(name),
    status: text(raw.status) ?? "not_connected",
    connectVerb: text(raw.connectVerb) ?? "Connect",
    comingSoon: raw.comingSoon === true,
    canDisconnect: raw.canDisconnect === true,
  };
  const optional = {
    statusText: text(raw.statusText),
    description: text(raw.description),
    prerequisite: text(raw.prerequisite),
    connectUrl: webUrl(raw.connectUrl) ?? (raw.connectUrl === undefined ? webUrl(raw.startUrl) : undefined),
    section: text(raw.section),
    iconPath: text(raw.iconPath),
    rbac: readAccess(raw.rbac),
  };
  for (const [key, field] of Object.entries(optional)) {
    if (field !== undefined) Object.assign(report, { [key]: field });
  }
  return report;
}

export function readReports(value: unknown): ConnectionReport[] {
  if (!Array.isArray(value)) return [];
  return value.map(readReport).filter((report): report is ConnectionReport => report !== null);
}

/** The tiles in their groups: the three sections in order when any report names one, else one untitled group. */
export function groupReports(reports: readonly ConnectionReport[]): { heading?: string; reports: ConnectionReport[] }[] {
  if (!reports.some((report) => report.section !== undefined)) return reports.length > 0 ? [{ reports: [...reports] }] : [];
  return SECTIONS.map(({ key, heading }) => ({ heading, reports: reports.filter((report) => report.section === key) })).filter(
    (group) => group.reports.length > 0,
  );
}
