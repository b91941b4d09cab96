import { pathSegment, type GatewayClient } from "@orvia-studio/sdk";
import {
  readAccessPreview,
  readAccessRequests,
  readAppSource,
  readVersions,
  type AccessPreview,
  type AccessRequest,
  type AppSource,
  type FileEntry,
  type VersionEntry,
} from "./appSource";
import {
  isRecord,
  readAppDetail,
  readAppList,
  readAppSummary,
  readPerson,
  type AppDetail,
  type AppSummary,
  type DirectoryPerson,
  type MemberRole,
  type Visibility,
} from "./appSummary";

export type ListScope = "mine" | "shared" | "org" | "templates" | "pinned";
export type SignalKind = "uses" | "not_for_me";
export type ReportReason = "does_not_load" | "numbers_wrong" | "out_of_date";

export type { FileEntry } from "./appSource";

export interface NewApp {
  name: string;
  description: string;
  files: FileEntry[];
}

export interface SourceOptions {
  /** A published version; the latest when absent. */
  version?: number;
  /** Ask for the files' contents as well as where they are served. */
  content?: boolean;
}

export interface DetailsChange {
  name?: string;
  description?: string;
}

export type ShareChange =
  | { visibility: Exclude<Visibility, "unknown"> }
  | { isTemplate: boolean }
  | { add: { oid: string; role: MemberRole }[] }
  | { remove: string[] };

export interface AppsClient {
  list(scope: ListScope): Promise<AppSummary[]>;
  listPinned(): Promise<AppSummary[]>;
  setPinned(id: string, on: boolean): Promise<void>;
  get(id: string): Promise<AppDetail>;
  create(app: NewApp): Promise<string>;
  createFromTemplate(id: string): Promise<string>;
  share(id: string, change: ShareChange): Promise<void>;
  signal(id: string, kind: SignalKind): Promise<void>;
  clearSignal(id: string, kind: SignalKind): Promise<void>;
  reportApp(id: string, report: { reason: ReportReason; note: string }): Promise<void>;
  governance(): Promise<AppSummary[]>;
  searchPeople(text: string): Promise<DirectoryPerson[]>;
  lookupPerson(oid: string): Promise<DirectoryPerson | null>;
  source(id: string, options?: SourceOptions): Promise<AppSource>;
  draftSource(id: string): Promise<AppSource>;
  publishDraft(id: string): Promise<void>;
  discardDraft(id: string): Promise<void>;
  versions(id: string): Promise<VersionEntry[]>;
  restore(id: string, version: number): Promise<void>;
  updateDetails(id: string, change: DetailsChange): Promise<AppSummary>;
  remove(id: string): Promise<void>;
  accessPreview(id: string): Promise<AccessPreview>;
  requestAccess(id: string): Promise<void>;
  /** The owner's list of people waiting to be let in. */
  accessRequests(id: string): Promise<AccessRequest[]>;
}

const appPath = (id: string, rest = "") => "/api/apps/" + pathSegment(id) + rest;

function sourceQuery({ version, content }: SourceOptions): string {
  const query = new URLSearchParams();
  if (version !== undefined) query.append("version", String(version));
  if (content) query.append("content", "1");
  const text = query.toString();
  return text === "" ? "" : "?" + text;
}

function createdId(body: unknown): string {
  if (isRecord(body) && typeof body.appId === "string" && body.appId !== "") return body.appId;
  throw new Error("the gateway did not name the new app");
}

/** The apps calls, all through the gateway client's one JSON request operation. */
export function createAppsClient(gateway: Pick<GatewayClient, "requestJson" | "invokeTool">): AppsClient {
  const request = gateway.requestJson.bind(gateway);
  return {
    async list(scope) {
      return readAppList(await request("GET", "/api/apps?scope=" + encodeURIComponent(scope)));
    },
    async listPinned() {
      return readAppList(await request("GET", "/api/apps?scope=pinned"));
    },
    async setPinned(id, on) {
      await request(on ? "PUT" : "DELETE", appPath(id, "/pin"));
    },
    async get(id) {
      const detail = readAppDetail(await request("GET", appPath(id)));
      if (!detail) throw new Error("the gateway sent an unreadable app");
      return detail;
    },
    async create(app) {
      const body: Record<string, unknown> = { name: app.name, files: app.files };
      if (app.description.trim() !== "") body.description = app.description;
      return createdId(await request("POST", "/api/apps", body));
    },
    async createFromTemplate(id) {
      return createdId(await request("POST", "/api/apps", { fromTemplate: id }));
    },
    async share(id, change) {
      await request("POST", appPath(id, "/share"), change);
    },
    async signal(id, kind) {
      await request("POST", appPath(id, "/signal"), { kind });
    },
    async clearSignal(id, kind) {
      await request("DELETE", appPath(id, "/signal"), { kind });
    },
    async reportApp(id, report) {
      const note = report.note.trim();
      await request("POST", appPath(id, "/report"), note === "" ? { reason: report.reason } : { reason: report.reason, note });
    },
    async governance() {
      return readAppList(await request("GET", "/api/apps/governance"));
    },
    async searchPeople(text) {
      const result = await gateway.invokeTool("ms_directory_lookup", { query: text });
      const value = isRecord(result) && Array.isArray(result.value) ? result.value : [];
      return value.map(readPerson).filter((person): person is DirectoryPerson => person !== null);
    },
    async lookupPerson(oid) {
      return readPerson(await gateway.invokeTool("ms_directory_lookup", { userId: oid }));
    },
    async source(id, options = {}) {
      return readAppSource(await request("GET", appPath(id, "/source" + sourceQuery(options))));
    },
    async draftSource(id) {
      return readAppSource(await request("GET", appPath(id, "/draft/source")));
    },
    async publishDraft(id) {
      await request("POST", appPath(id, "/draft/publish"), {});
    },
    async discardDraft(id) {
      await request("DELETE", appPath(id, "/draft"));
    },
    async versions(id) {
      return readVersions(await request("GET", appPath(id, "/versions")));
    },
    async restore(id, version) {
      await request("POST", appPath(id, "/versions"), { fromVersion: version });
    },
    async updateDetails(id, change) {
      const body = await request("PATCH", appPath(id), change);
      const app = readAppSummary(isRecord(body) ? body.app : undefined);
      if (!app) throw new Error("the gateway sent an unreadable app");
      return app;
    },
    async remove(id) {
      await request("DELETE", appPath(id));
    },
    async accessPreview(id) {
      return readAccessPreview(await request("GET", appPath(id, "/preview")));
    },
    async requestAccess(id) {
      await request("POST", appPath(id, "/access-request"), {});
    },
    async accessRequests(id) {
      return readAccessRequests(await request("GET", appPath(id, "/access-requests")));
    },
  };
}
