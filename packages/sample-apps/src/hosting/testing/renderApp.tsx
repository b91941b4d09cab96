import {
  createAuthClient,
  createGatewayClient,
  createLlmClient,
  createStorageClient,
  type TokenStorage,
} from "@orvia-studio/sdk";
import { render } from "@testing-library/react";
import type { ComponentType } from "react";
import { vi } from "vitest";
import { fakeFetch, json, type RecordedRequest } from "../../../../sdk/src/testing/fakeFetch";
import type { AppClients } from "../clients";

const BASE = "https://gw.example";

export { json, text } from "../../../../sdk/src/testing/fakeFetch";
export type { RecordedRequest };

export interface FakeGateway {
  /** The rows the app's collection lists with. */
  rows?: unknown[];
  /** The tool or model answer; anything it leaves undefined gets the app-data stand-in. */
  answer?: (request: RecordedRequest) => Response | undefined;
}

const signedIn: TokenStorage = { get: () => "tok", set: () => {}, clear: () => {} };

// One hosted app rendered with its real SDK clients over a fake gateway: app data lists `rows` and
// accepts every write, usage actions are accepted, and `answer` stands in for the tool or model.
export function renderApp(View: ComponentType<{ clients: AppClients }>, appId: string, gateway: FakeGateway = {}) {
  const { fetchImpl, calls } = fakeFetch((request) => {
    const custom = gateway.answer?.(request);
    if (custom) return custom;
    const path = new URL(request.url).pathname;
    if (path.startsWith("/api/app-data/")) return json(200, request.method === "GET" ? { rows: gateway.rows ?? [] } : {});
    if (path === "/api/apps/actions") return json(200, { ok: true, recorded: true });
    return json(404, { error: "not found" });
  });
  const navigate = vi.fn();
  const auth = createAuthClient({ gatewayBaseUrl: BASE, storage: signedIn, fetchImpl, navigate });
  const clients: AppClients = {
    appId,
    auth,
    gateway: createGatewayClient({ gatewayBaseUrl: BASE, auth, appId, fetchImpl }),
    llm: createLlmClient({ gatewayBaseUrl: BASE, auth, appId, fetchImpl }),
    storage: createStorageClient({ gatewayBaseUrl: BASE, auth, appId, fetchImpl }),
  };
  render(<View clients={clients} />);
  const sent = (method: string, path: string) =>
    calls.filter((call) => call.method === method && new URL(call.url).pathname === path);
  return { calls, sent, navigate };
}

/** The JSON body of a recorded request. */
export const bodyOf = (request: RecordedRequest | undefined): unknown => JSON.parse(request?.body ?? "null");
