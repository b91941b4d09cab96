import { pathSegment, readJsonOrNull, type FetchLike } from "@orvia-studio/sdk";
import { AutomationsError } from "./errors";
import { sendFlowRequest } from "./flowRequest";
import { isObject, isPositiveInteger, isUuid, own } from "./readers";
import { readRun, readSteps, type FlowRun, type RunStep } from "./runReaders";

/** A start the gateway refused for a reason it names: the prepared request is dropped. */
export class RunRefusedError extends AutomationsError {
  constructor(message: string) {
    super(message);
    this.name = "RunRefusedError";
  }
}

const KNOWN_REFUSALS: Record<number, [string, string]> = {
  400: ["invalid_flow_run", "Check the run inputs and try again."],
  404: ["not found", "This published automation is unavailable."],
  409: ["flow_run_conflict", "Review the run inputs and start again."],
  422: ["invalid_flow_run", "Check the run inputs and try again."],
  429: ["flow_run_capacity", "All automation slots are busy. Try again shortly."],
};

export interface RunRevision {
  id: string;
  version: number;
  inputSchema: Record<string, unknown>;
}

export interface RunsClient {
  getRunRevision(id: string, revisionId: string, signal?: AbortSignal): Promise<RunRevision>;
  startRun(id: string, revisionId: string, operationKey: string, inputs: Record<string, unknown>): Promise<FlowRun>;
  getRun(id: string, runId: string, revisionId: string): Promise<{ run: FlowRun; steps: RunStep[] | null }>;
  stopRun(id: string, runId: string): Promise<{ runId: string; status: string }>;
}

export function createRunsClient(options: { gatewayBaseUrl: string; getToken: () => string | null; fetchImpl?: FetchLike }): RunsClient {
  const connection = { gatewayBaseUrl: options.gatewayBaseUrl, getToken: options.getToken, fetchImpl: options.fetchImpl };
  const runsPath = (id: string, rest = "") => {
    if (!isUuid(id)) throw new AutomationsError("This automation is unavailable.");
    return "/chat/flows/" + pathSegment(id) + "/runs" + rest;
  };
  async function send(method: string, path: string, failure: string, json?: unknown, signal?: AbortSignal) {
    const response = await sendFlowRequest(connection, { method, path, json, signal }, failure);
    return { response, body: await readJsonOrNull(response) };
  }

  return {
    async getRunRevision(id, revisionId, signal) {
      if (!isUuid(id) || !isUuid(revisionId)) throw new AutomationsError("This published automation is unavailable");
      const path = "/chat/flows/" + pathSegment(id) + "/revisions/" + pathSegment(revisionId);
      const { response, body } = await send("GET", path, "This published automation could not be loaded", undefined, signal);
      if (!response.ok || !isObject(body)) throw new AutomationsError("This published automation could not be loaded");
      const revision = own(body, "revision");
      const definition = isObject(revision) ? own(revision, "definition") : undefined;
      const inputSchema = isObject(definition) ? own(definition, "inputSchema") : undefined;
      if (!isObject(revision) || !isUuid(own(revision, "id")) || !isPositiveInteger(own(revision, "version")) || !isObject(inputSchema)) {
        throw new AutomationsError("This published automation is unavailable");
      }
      return { id: own(revision, "id") as string, version: own(revision, "version") as number, inputSchema };
    },

    async startRun(id, revisionId, operationKey, inputs) {
      const failure = "This automation could not be started";
      const { response, body } = await send("POST", runsPath(id), failure, { revisionId, operationKey, inputs });
      const known = KNOWN_REFUSALS[response.status];
      if (known && isObject(body) && own(body, "error") === known[0]) throw new RunRefusedError(known[1]);
      const run = response.status === 202 && isObject(body) ? readRun(own(body, "run"), id, revisionId) : null;
      if (!run) throw new AutomationsError(failure);
      return run;
    },

    async getRun(id, runId, revisionId) {
      const failure = "This run could not be loaded";
      const { response, body } = await send("GET", runsPath(id, "/" + pathSegment(runId)), failure);
      const run = response.ok && isObject(body) ? readRun(own(body, "run"), id, revisionId) : null;
      if (!run || run.runId.toLowerCase() !== runId.toLowerCase()) throw new AutomationsError(failure);
      return { run, steps: readSteps(own(body as Record<string, unknown>, "steps")) };
    },

    async stopRun(id, runId) {
      const failure = "This run could not be stopped";
      const { response, body } = await send("POST", runsPath(id, "/" + pathSegment(runId) + "/cancel"), failure);
      const stopped = response.ok && isObject(body) ? own(body, "runId") : undefined;
      const status = isObject(body) ? own(body, "status") : undefined;
      if (typeof stopped !== "string" || stopped.toLowerCase() !== runId.toLowerCase() || typeof status !== "string") {
        throw new AutomationsError(failure);
      }
      return { runId: stopped, status };
    },
  };
}
