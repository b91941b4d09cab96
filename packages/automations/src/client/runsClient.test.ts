import { describe, expect, it } from "vitest";
import { fakeFetch, json } from "../../../sdk/src/testing/fakeFetch";
import { readSteps } from "./runReaders";
import { createRunsClient, RunRefusedError } from "./runsClient";

const FLOW = "0f8b4e2c-1d3a-4b5c-8d9e-0a1b2c3d4e5f";
const REVISION = "7c1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f";
const RUN = "9d1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f";
const AGENT = "1a2b3c4d-0000-4000-8000-000000000001";
const run = { runId: RUN, flowId: FLOW, revisionId: REVISION, status: "queued" };

const runs = (reply: Response) => createRunsClient({ gatewayBaseUrl: "https://gw.test", getToken: () => "t", fetchImpl: fakeFetch(reply).fetchImpl });

describe("startRun refusals", () => {
  it.each<[number, unknown, string, boolean]>([
    [429, { error: "flow_run_capacity" }, "All automation slots are busy. Try again shortly.", true],
    [409, { error: "flow_run_conflict" }, "Review the run inputs and start again.", true],
    [404, { error: "not found" }, "This published automation is unavailable.", true],
    [422, { error: "invalid_flow_run" }, "Check the run inputs and try again.", true],
    [429, { error: "slow down" }, "This automation could not be started", false],
    [500, { error: "boom" }, "This automation could not be started", false],
    [200, { run }, "This automation could not be started", false],
  ])("%i %j reads %j", async (status, body, shown, known) => {
    const error = await runs(json(status, body))
      .startRun(FLOW, REVISION, RUN, {})
      .catch((caught: unknown) => caught as Error);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe(shown);
    expect(error instanceof RunRefusedError).toBe(known);
  });

  it("answers the run a 202 carries", async () => {
    expect(await runs(json(202, { run })).startRun(FLOW, REVISION, RUN, {})).toEqual(run);
  });
});

describe("readSteps", () => {
  const started = { nodeId: "a", kind: "agent", revisionId: REVISION, status: "running", agentId: AGENT, childRunId: RUN };
  it.each<[string, unknown[], boolean]>([
    ["started and unstarted steps", [started, { nodeId: "b", kind: "agent", revisionId: REVISION, status: "unstarted" }], true],
    ["a duplicate nodeId", [started, { ...started }], false],
    ["an unknown key", [{ ...started, extra: 1 }], false],
    ["an unstarted step with a run", [{ ...started, status: "unstarted" }], false],
    ["an unknown status", [{ ...started, status: "paused" }], false],
    ["a thread id that is not a UUID", [{ ...started, threadId: "t" }], false],
    ["no steps", [], false],
  ])("%s", (_name, steps, readable) => {
    expect(readSteps(steps) !== null).toBe(readable);
  });
});
