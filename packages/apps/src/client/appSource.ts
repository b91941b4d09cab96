import { integer, isRecord, text } from "./appSummary";

/** One stored file: utf8 text as it is, anything else as Base64. */
export interface FileEntry {
  path: string;
  content: string;
  encoding: "utf8" | "base64";
}

/** Where one version (or the draft) of an app is served, and its files when they were asked for. */
export interface AppSource {
  version: number;
  cdnBase: string;
  entryPath: string;
  files: FileEntry[] | null;
}

/** What someone without access may learn about an app, so they can ask its owner. */
export interface AccessPreview {
  name: string;
  description: string;
  ownerName: string;
  requested: boolean;
}

export interface VersionEntry {
  version: number;
  createdByOid: string;
  /** The gateway may already know the author's name. */
  createdByName: string | null;
  createdAt: string;
}

export interface AccessRequest {
  oid: string;
  name: string | null;
  requestedAt: string;
}

const DEFAULT_ENTRY = "index.html";

function readFileEntry(value: unknown): FileEntry | null {
  if (!isRecord(value) || typeof value.path !== "string" || typeof value.content !== "string") return null;
  return { path: value.path, content: value.content, encoding: value.encoding === "base64" ? "base64" : "utf8" };
}

export function readAppSource(body: unknown): AppSource {
  const fields = isRecord(body) ? body : {};
  const entry = text(fields.entryPath).trim();
  return {
    version: integer(fields.version) ?? 0,
    cdnBase: text(fields.cdnBase),
    entryPath: entry === "" ? DEFAULT_ENTRY : entry,
    files: Array.isArray(fields.files)
      ? fields.files.map(readFileEntry).filter((file): file is FileEntry => file !== null)
      : null,
  };
}

export function readAccessPreview(body: unknown): AccessPreview {
  const fields = isRecord(body) ? body : {};
  return {
    name: text(fields.name),
    description: text(fields.description),
    ownerName: text(fields.ownerName),
    requested: fields.requested === true,
  };
}

function readVersion(value: unknown): VersionEntry | null {
  if (!isRecord(value)) return null;
  const version = integer(value.version);
  if (version === null) return null;
  const name = text(value.authorName).trim();
  return {
    version,
    createdByOid: text(value.createdByOid) || text(value.authorOid),
    createdByName: name === "" ? null : name,
    createdAt: text(value.createdAt),
  };
}

export function readVersions(body: unknown): VersionEntry[] {
  const versions = isRecord(body) && Array.isArray(body.versions) ? body.versions : [];
  return versions.map(readVersion).filter((entry): entry is VersionEntry => entry !== null);
}

function readAccessRequest(value: unknown): AccessRequest | null {
  if (!isRecord(value) || typeof value.oid !== "string" || value.oid === "") return null;
  const name = text(value.name).trim();
  return { oid: value.oid, name: name === "" ? null : name, requestedAt: text(value.requestedAt) };
}

export function readAccessRequests(body: unknown): AccessRequest[] {
  const requests = isRecord(body) && Array.isArray(body.requests) ? body.requests : [];
  return requests.map(readAccessRequest).filter((entry): entry is AccessRequest => entry !== null);
}
