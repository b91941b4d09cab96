import { readAnnouncement, type Announcement } from "./announcement";
import type { AuthClient } from "./auth";
import { isEngagementReport, type EngagementReport } from "./engagement";
import { GatewayAuthError, GatewayRequestError } from "./errors";
import type { FetchLike } from "./fetchLike";
import { defaultGatewayFetch } from "./gatewayFetch";
import { gatewayUrl, sendGatewayRequest, type GatewayConnection } from "./gatewayRequest";
import { ensureGatewayOk, readGatewayJson } from "./gatewayResponse";
import { pathSegment } from "./pathSegment";

export const MAX_RESOLVE_OIDS = 200;
/** The gateway's ceiling for a people search `limit`; the client leaves enforcing it to the gateway. */
export const MAX_PEOPLE_LIMIT = 500;
export const ACTION_NAME_PATTERN = /^[a-z][a-z0-9_]{0,63}$/;

/** Long enough for a slow VPN, short enough that the sign-in surface does not hang. */
const PROBE_TIMEOUT_MS = 4000;

export interface GatewayClientOptions {
  gatewayBaseUrl: string;
  auth: Pick<AuthClient, "getToken">;
  appId?: string;
  fetchImpl?: FetchLike;
}

export interface PeopleSearchOptions {
  q?: string;
  department?: string;
  includeInactive?: boolean;
  limit?: number;
}

export interface GatewayClient {
  requestJson<T = unknown>(method: string, path: string, body?: unknown): Promise<T>;
  getEngagement(): Promise<EngagementReport>;
  checkReachable(): Promise<boolean>;
  checkCorpNetwork(): Promise<boolean | null>;
  getConnections(): Promise<unknown>;
  getProfile(): Promise<Record<string, unknown>>;
  getAnnouncements(limit?: number): Promise<Announcement[]>;
  searchPeople(options?: PeopleSearchOptions): Promise<unknown[]>;
  resolvePeople(oids: readonly string[]): Promise<Record<string, unknown>>;
  listDepartments(): Promise<unknown[]>;
  invokeTool(name: string, args?: Record<string, unknown>): Promise<unknown>;
  trackAction(name: unknown): Promise<void>;
  postProviderAction(path: string, body?: unknown): Promise<unknown>;
  /** Draws an image for the caller's app; the answer is the new image's id. */
  generateImage(preset: string, description: string): Promise<string>;
  /** Where an image is served; it needs no token, so an `<img>` can load it. */
  imageUrl(imageId: string): string;
}

const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const member = (body: unknown, name: string): unknown =>
  typeof body === "object" && body !== null ? (body as Record<string, unknown>)[name] : undefined;

function peopleQuery(options: PeopleSearchOptions): string {
  const query = new URLSearchParams();
  if (options.q !== undefined) query.append("q", options.q);
  if (options.department !== undefined) query.append("department", options.department);
  if (options.includeInactive) query.append("includeInactive", "true");
  if (options.limit !== undefined) query.append("limit", String(options.limit));
  const text = query.toString();
  return text === "" ? "" : "?" + text;
}

export function createGatewayClient(options: GatewayClientOptions): GatewayClient {
  const { gatewayBaseUrl, auth, appId } = options;
  const fetchImpl = options.fetchImpl ?? defaultGatewayFetch();
  const connection: GatewayConnection = { gatewayBaseUrl, getToken: () => auth.getToken(), appId, fetchImpl };

  const send = (method: string, path: string, json?: unknown, jsonContentType = true): Promise<Response> =>
    sendGatewayRequest(connection, { method, path, json, jsonContentType });

  async function requestJson<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
    return readGatewayJson<T>(await send(method, path, body));
  }

  /** Bare GET with a deadline and no headers: these probes run before anyone is signed in. */
  async function probe<T>(path: string, read: (response: Response) => Promise<T>): Promise<T> {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), PROBE_TIMEOUT_MS);
    try {
      return await read(await fetchImpl(gatewayUrl(gatewayBaseUrl, path), { method: "GET", signal: controller.signal }));
    } finally {
      clearTimeout(timer);
    }
  }

  return {
    requestJson,

    async getEngagement() {
      const report = await requestJson("GET", "/api/me/engagement");
      if (!isEngagementReport(report)) throw new Error("Invalid engagement report");
      return report;
    },

    async checkReachable() {
      try {
        return await probe("/api/connections", async () => true);
      } catch {
        return false;
      }
    },

    async checkCorpNetwork() {
      try {
        return await probe("/api/network", async (response) => {
          if (!response.ok) return null;
          const onCorpNetwork = member(await response.json(), "onCorpNetwork");
          return typeof onCorpNetwork === "boolean" ? onCorpNetwork : null;
        });
      } catch {
        return null;
      }
    },

    async getConnections() {
      const response = await send("GET", "/api/connections", undefined, false);
      if (response.status === 401) throw new GatewayAuthError();
      if (!response.ok) throw new GatewayRequestError("gateway error: " + response.status, response.status, undefined);
      return member(await response.json(), "connections");
    },

    async getProfile() {
      return readGatewayJson<Record<string, unknown>>(await send("GET", "/api/me", undefined, false));
    },

    async getAnnouncements(limit) {
      const query = limit === undefined ? "" : "?limit=" + encodeURIComponent(String(limit));
      const body = await requestJson("GET", "/api/announcements" + query);
      return listOf(member(body, "announcements")).map(readAnnouncement);
    },

    async searchPeople(searchOptions = {}) {
      return listOf(member(await requestJson("GET", "/api/people" + peopleQuery(searchOptions)), "people"));
    },

    async resolvePeople(oids) {
      if (oids.length > MAX_RESOLVE_OIDS) {
        throw new Error("resolvePeople accepts at most " + MAX_RESOLVE_OIDS + " oids, got " + oids.length);
      }
      if (oids.length === 0) return {};
      const people = member(await requestJson("POST", "/api/people/resolve", { oids }), "people");
      return typeof people === "object" && people !== null && !Array.isArray(people)
        ? (people as Record<string, unknown>)
        : {};
    },

    async listDepartments() {
      return listOf(member(await requestJson("GET", "/api/people/departments"), "departments"));
    },

    async invokeTool(name, args) {
      const body = await requestJson("POST", "/api/tools/" + pathSegment(name), { arguments: args ?? {} });
      return member(body, "result");
    },

    async trackAction(name) {
      if (!appId) return;
      if (typeof name !== "string" || !ACTION_NAME_PATTERN.test(name)) {
        const shown = typeof name === "string" ? '"' + name + '"' : "(" + typeof name + ")";
        console.warn("trackAction: ignoring invalid action name " + shown);
        return;
      }
      try {
        await send("POST", "/api/apps/actions", { action: name });
      } catch {
        // Usage counting must never break the app's own work.
      }
    },

    async generateImage(preset, description) {
      const imageId = member(await requestJson("POST", "/api/images", { preset, description }), "imageId");
      if (typeof imageId !== "string" || imageId === "") throw new Error("Invalid image answer");
      return imageId;
    },

    imageUrl(imageId) {
      return gatewayUrl(gatewayBaseUrl, "/api/images/" + pathSegment(imageId));
    },

    async postProviderAction(path, body) {
      const response = await ensureGatewayOk(await send("POST", path, body));
      try {
        return await response.json();
      } catch {
        return {};
      }
    },
  };
}
