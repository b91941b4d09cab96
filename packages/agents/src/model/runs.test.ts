import { describe, expect, it } from "vitest";
import { readRun, readSummary, relativeTime, rowFact, runDuration, runLabel, safeRunLink, transcriptLink } from "./runs";

const NOW = Date.parse("2027-01-03T12:00:00Z");
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

describe("run labels", () => {
  it.each([
    [{ status: "running", endedReason: null, stepCount: 1 }, "Running", "running"],
    [{ status: "succeeded", endedReason: "completed", stepCount: 2 }, "Succeeded", "success"],
    [{ status: "succeeded", endedReason: "completed", stepCount: 0 }, "Succeeded", "none"],
    [{ status: "failed", endedReason: "cancelled", stepCount: 1 }, "Cancelled", "muted"],
    [{ status: "needs_attention", endedReason: null, stepCount: 1 }, "Waiting for approval", "warning"],
    [{ status: "abandoned", endedReason: null, stepCount: 1 }, "Stalled", "warning"],
    [{ status: "expired", endedReason: null, stepCount: 1 }, "Expired", "muted"],
    [{ status: "queued", endedReason: null, stepCount: 1 }, "queued", "warning"],
  ])("%j", (run, label, tone) => {
    expect(runLabel(run)).toEqual({ label, tone });
  });
});

describe("times", () => {
  it.each([
    [ago(59), "just now"],
    [ago(60), "1m ago"],
    [ago(3599), "59m ago"],
    [ago(3600 * 23 + 3599), "23h ago"],
    [ago(86400 * 3 + 5), "3d ago"],
    ["yesterday", null],
    [null, null],
  ])("relative time of %s", (iso, text) => {
    expect(relativeTime(iso, NOW)).toBe(text);
  });

  it.each([
    [0.4, "<1s"],
    [59.4, "59s"],
    [60, "1m"],
    [61, "1m 1s"],
    [3600, "1h"],
    [3600 + 120, "1h 2m"],
    [-1, null],
  ])("a run of %s seconds took %s", (seconds, text) => {
    expect(runDuration(ago(100000), new Date(NOW - 100000 * 1000 + seconds * 1000).toISOString())).toBe(text);
  });

  it("has no duration without both ends", () => {
    expect(runDuration(null, ago(0))).toBeNull();
  });
});

describe("row fact", () => {
  const summary = (fields: Record<string, unknown>) => readSummary({ agentId: "a", ...fields })!;
  it.each([
    ["suspended", undefined, "Paused", "muted"],
    ["draft", summary({ pendingRuns: 2 }), "Draft · unpublished", "muted"],
    ["archived", undefined, "Archived", "muted"],
    ["published", summary({ pendingRuns: 2, runningRuns: 1 }), "2 pending", "warning"],
    ["published", summary({ runningRuns: 1 }), "running now", "plain"],
    ["published", summary({ lastFinishedAt: ago(300), lastStatus: "failed", lastEndedReason: "cancelled" }), "last run cancelled 5m ago", "muted"],
    ["published", summary({ lastFinishedAt: ago(300), lastStatus: "failed" }), "last run failed 5m ago", "warning"],
    ["published", summary({ lastFinishedAt: ago(300), lastStatus: "abandoned" }), "last run stalled 5m ago", "warning"],
    ["published", summary({ lastFinishedAt: ago(300), lastStatus: "expired" }), "last run expired 5m ago", "muted"],
    ["published", summary({ lastFinishedAt: ago(300), lastStatus: "succeeded" }), "ran 5m ago", "plain"],
    ["published", summary({ lastFinishedAt: "garbage", totalRuns: 1 }), "1 run", "plain"],
    ["published", summary({ totalRuns: 4 }), "4 runs", "plain"],
    ["published", undefined, "never run", "muted"],
  ])("%s with %j", (status, fact, text, tone) => {
    expect(rowFact(status, fact, NOW)).toEqual({ text, tone });
  });
});

describe("links", () => {
  const run = { agentId: "agent-1", runId: "run-1" };
  it.each([
    ["/agents/agent-1?tab=runs&run=run-1", "/agents/agent-1?tab=runs&run=run-1"],
    ["https://studio.example/agents/x?tab=runs#top", "/agents/x?tab=runs#top"],
    ["https://evil.example/agents/x", "/agents/agent-1?tab=runs&run=run-1"],
    ["//evil.example/agents/x", "/agents/agent-1?tab=runs&run=run-1"],
    ["/\\evil.example", "/agents/agent-1?tab=runs&run=run-1"],
    ["javascript:alert(1)", "/agents/agent-1?tab=runs&run=run-1"],
    [null, "/agents/agent-1?tab=runs&run=run-1"],
  ])("run link %j opens %s", (link, href) => {
    expect(safeRunLink({ ...run, link }, "https://studio.example")).toBe(href);
  });

  it("builds transcript links with the agent name as a query value", () => {
    const href = transcriptLink({ threadId: "t/1", agentId: "a", runId: "r", agentName: "Q&A #1" });
    expect(href).toBe("/c/t%2F1?from=agent-run&agent=a&run=r&name=Q%26A+%231");
    expect(new URLSearchParams(href.split("?")[1]).get("name")).toBe("Q&A #1");
  });

  it("reads a run only with string runId and status", () => {
    expect(readRun({ runId: "r" })).toBeNull();
    expect(readRun({ runId: "r", status: "running", threadId: "", stepCount: "3" })).toMatchObject({ threadId: null, stepCount: 0 });
  });
});
