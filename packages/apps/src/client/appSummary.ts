/** What the catalog reads of an app; every field is checked, so one odd row degrades one card. */
export type Visibility = "private" | "shared" | "org" | "unknown";
export type Tier = "artifact" | "mife" | "unknown";

export interface AppManifest {
  tools: string[];
  llm: boolean;
  dataAdmins: "editors" | null;
}

export interface AppPromotion {
  promotedByName: string;
  promotedAt: string;
  expiresAt: string;
}

export interface AppSummary {
  appId: string;
  name: string;
  description: string;
  ownerOid: string;
  visibility: Visibility;
  tier: Tier;
  latestVersion: number;
  versionLabel: string | null;
  updatedAt: string;
  createdAt: string;
  viewCount: number;
  usesCount: number | null;
  youSignalled: boolean;
  notForMe: boolean;
  pinned: boolean;
  manifest: AppManifest | null;
  grantedTools: number;
  granteeCount: number;
  isTemplate: boolean;
  promotion: AppPromotion | null;
}

export type MemberRole = "viewer" | "editor";

export interface AppMember {
  oid: string;
  role: MemberRole;
  name: string | null;
  principalType: string | null;
}

/** Unpublished changes; the gateway tells only the owner and editors. */
export interface AppDraft {
  revision: number;
  updatedBy: string;
  updatedAt: string;
}

/** The gateway's record of an app that has failed for every person who opened it. */
export interface BrokenReport {
  since: string;
  file: string;
  line: number | null;
  message: string;
}

export interface AppDetail {
  app: AppSummary;
  callerRole: "owner" | "editor" | "viewer";
  members: AppMember[];
  draft: AppDraft | null;
  broken: BrokenReport | null;
}

export interface DirectoryPerson {
  id: string;
  displayName: string;
  mail: string;
  userPrincipalName: string;
  jobTitle: string;
}

type Fields = Record<string, unknown>;

export const isRecord = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);
export const text = (value: unknown): string => (typeof value === "string" ? value : "");
export const integer = (value: unknown): number | null =>
  typeof value === "number" && Number.isInteger(value) ? value : null;
const flag = (value: unknown): boolean => value === true;

function readManifest(value: unknown): AppManifest | null {
  if (!isRecord(value)) return null;
  const tools = Array.isArray(value.tools) ? value.tools.filter((tool): tool is string => typeof tool === "string") : [];
  const dataAdmins = isRecord(value.data) && value.data.admins === "editors" ? "editors" : null;
  return { tools, llm: flag(value.llm), dataAdmins };
}

function readPromotion(value: unknown): AppPromotion | null {
  if (!isRecord(value)) return null;
  return {
    promotedByName: text(value.promotedByName),
    promotedAt: text(value.promotedAt),
    expiresAt: text(value.expiresAt),
  };
}

function readVisibility(value: unknown): Visibility {
  return value === "private" || value === "shared" || value === "org" ? value : "unknown";
}

/** An app summary, or null for a row without an id (it cannot be linked or acted on). */
export function readAppSummary(value: unknown): AppSummary | null {
  if (!isRecord(value) || typeof value.appId !== "string" || value.appId === "") return null;
  const label = text(value.versionLabel);
  return {
    appId: value.appId,
    name: text(value.name),
    description: text(value.description),
    ownerOid: text(value.ownerOid),
    visibility: readVisibility(value.visibility),
    tier: value.tier === "artifact" || value.tier === "mife" ? value.tier : "unknown",
    latestVersion: integer(value.latestVersion) ?? 0,
    versionLabel: label === "" ? null : label,
    updatedAt: text(value.updatedAt),
    createdAt: text(value.createdAt),
    viewCount: integer(value.viewCount) ?? 0,
    usesCount: integer(value.usesCount),
    youSignalled: flag(value.youSignalled),
    notForMe: flag(value.notForMe),
    pinned: flag(value.pinned),
    manifest: readManifest(value.manifest),
    grantedTools: integer(value.grantedTools) ?? 0,
    granteeCount: integer(value.granteeCount) ?? 0,
    isTemplate: flag(value.isTemplate),
    promotion: readPromotion(value.promotion),
  };
}

export function readAppList(body: unknown): AppSummary[] {
  const apps = isRecord(body) && Array.isArray(body.apps) ? body.apps : [];
  return apps.map(readAppSummary).filter((app): app is AppSummary => app !== null);
}

function readMember(value: unknown): AppMember | null {
  if (!isRecord(value) || typeof value.oid !== "string") return null;
  return {
    oid: value.oid,
    role: value.role === "editor" ? "editor" : "viewer",
    name: typeof value.name === "string" && value.name.trim() !== "" ? value.name : null,
    principalType: typeof value.principalType === "string" ? value.principalType : null,
  };
}

function readDraft(app: Fields): AppDraft | null {
  if (app.has_draft !== true) return null;
  return { revision: integer(app.draft_revision) ?? 0, updatedBy: text(app.draft_updated_by), updatedAt: text(app.draft_updated_at) };
}

function readBroken(app: Fields): BrokenReport | null {
  if (app.broken_for_everyone !== true) return null;
  const line = app.broken_line;
  return {
    since: text(app.broken_since),
    file: text(app.broken_file),
    line: typeof line === "number" && Number.isFinite(line) ? line : null,
    message: text(app.broken_message),
  };
}

export function readAppDetail(body: unknown): AppDetail | null {
  if (!isRecord(body) || !isRecord(body.app)) return null;
  const app = readAppSummary(body.app);
  if (!app) return null;
  const manifest = readManifest(body.manifest);
  const role = body.callerRole === "owner" || body.callerRole === "editor" ? body.callerRole : "viewer";
  const members = Array.isArray(body.members) ? body.members.map(readMember).filter((m): m is AppMember => m !== null) : [];
  return {
    app: manifest ? { ...app, manifest } : app,
    callerRole: role,
    members,
    draft: readDraft(body.app),
    broken: readBroken(body.app),
  };
}

export function readPerson(value: unknown): DirectoryPerson | null {
  if (!isRecord(value) || typeof value.id !== "string" || value.id === "") return null;
  return {
    id: value.id,
    displayName: text(value.displayName),
    mail: text(value.mail),
    userPrincipalName: text(value.userPrincipalName),
    jobTitle: text(value.jobTitle),
  };
}
