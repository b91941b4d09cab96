import { GatewayAuthError, pathSegment, readJsonOrNull } from "@orvia-studio/sdk";
import type { Send } from "./agentsTransport";

/** A draft-test request answered 401: the same signed-out error, worded for the test panel. */
export class DraftTestSessionError extends GatewayAuthError {
  constructor() {
    super();
    this.message = "Session expired";
  }
}

export interface RawAnswer {
  status: number;
  body: unknown;
}

export interface DraftTestBody {
  expectedDraftHash: string;
  mode: "fixture" | "connected";
  inputs: Record<string, unknown>;
  operationKey: string;
}

/** The test requests hand back status and body: what each answer means is the test panel's to judge. */
export interface DraftTestRequests {
  startDraftTest(agentId: string, body: DraftTestBody): Promise<RawAnswer>;
  getLatestDraftTest(agentId: string): Promise<RawAnswer>;
  getDraftTest(agentId: string, runId: string): Promise<RawAnswer>;
  cancelRun(runId: string): Promise<RawAnswer>;
}

export function createDraftTestRequests(send: Send): DraftTestRequests {
  // These endpoints take the bearer alone.
  async function raw(method: string, path: string, json?: unknown): Promise<RawAnswer> {
    const response = await send({ method, path, json, sessionId: false });
    if (response.status === 401) throw new DraftTestSessionError();
    return { status: response.status, body: await readJsonOrNull(response) };
  }
  const testsPath = (agentId: string) => `/chat/agents/${pathSegment(agentId)}/test-runs`;
  return {
    startDraftTest: (agentId, body) => raw("POST", testsPath(agentId), body),
    getLatestDraftTest: (agentId) => raw("GET", testsPath(agentId) + "/latest"),
    getDraftTest: (agentId, runId) => raw("GET", `${testsPath(agentId)}/${pathSegment(runId)}`),
    cancelRun: (runId) => raw("POST", `/chat/agent-runs/${pathSegment(runId)}/cancel`),
  };
}
