import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AutomationsError } from "../client/errors";
import { RunRefusedError, type RunsClient } from "../client/runsClient";
import { RunPanel } from "./RunPanel";

const FLOW = "0f8b4e2c-1d3a-4b5c-8d9e-0a1b2c3d4e5f";
const REVISION = "7c1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f";
const RUN = "9d1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e5f";
const AGENT = "1a2b3c4d-0000-4000-8000-000000000001";
const schema = { type: "object", properties: { topic: { type: "string" } }, required: ["topic"], additionalProperties: false };

function fakeRuns(startRun: RunsClient["startRun"]): RunsClient {
  return {
    getRunRevision: vi.fn(async () => ({ id: REVISION, version: 3, inputSchema: schema })),
    startRun: vi.fn(startRun),
    getRun: vi.fn(async () => ({
      run: { runId: RUN, flowId: FLOW, revisionId: REVISION, status: "running" as const },
      steps: [{ nodeId: "a", revisionId: REVISION, status: "running" as const, agentId: AGENT, childRunId: RUN }],
    })),
    stopRun: vi.fn(async () => ({ runId: RUN, status: "cancelling" })),
  };
}

afterEach(cleanup);

describe("RunPanel", () => {
  it("retries a failed start with the same operation key, and a refusal makes the next start new", async () => {
    let answer: "fail" | "refuse" | "start" = "fail";
    const runs = fakeRuns(async () => {
      if (answer === "fail") throw new AutomationsError("This automation could not be started");
      if (answer === "refuse") throw new RunRefusedError("All automation slots are busy. Try again shortly.");
      return { runId: RUN, flowId: FLOW, revisionId: REVISION, status: "queued" };
    });
    render(<RunPanel runs={runs} flowId={FLOW} revisionId={REVISION} onUnauthorized={() => {}} />);
    fireEvent.input(await screen.findByLabelText("topic (required)"), { target: { value: "rivers" } });
    expect(screen.getByText("This run uses published version 3.")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Start run" }));
    const retry = await screen.findByRole("button", { name: "Retry start" });
    expect((screen.getByLabelText("topic (required)") as HTMLInputElement).readOnly).toBe(true);
    answer = "refuse";
    fireEvent.click(retry);
    await screen.findByText("All automation slots are busy. Try again shortly.");
    answer = "start";
    fireEvent.click(screen.getByRole("button", { name: "Start run" }));
    await screen.findByText("Queued");

    const keys = vi.mocked(runs.startRun).mock.calls.map((call) => call[2]);
    expect(keys[1]).toBe(keys[0]);
    expect(keys[2]).not.toBe(keys[1]);
    expect(vi.mocked(runs.startRun).mock.calls[0]![3]).toEqual({ topic: "rivers" });

    fireEvent.click(screen.getByRole("button", { name: "Refresh status" }));
    const link = await screen.findByRole("link", { name: "Open conversation" });
    expect(link.getAttribute("href")).toBe(`/agents/${AGENT}?tab=runs&run=${RUN}`);
    fireEvent.click(screen.getByRole("button", { name: "Stop run" }));
    await screen.findByText("Cancelling");
    await waitFor(() => expect(screen.getByText(/Step 1: Running/)).toBeTruthy());
  });
});
