import { describe, expect, it } from "vitest";
import {
  checkCancel,
  checkTestStatus,
  draftChangedSinceTest,
  interpretStart,
  readRestoredTest,
  TEST_UNAVAILABLE_TEXT,
  TEST_UNCONFIRMED_TEXT,
  type DraftTestCapture,
} from "./draftTest";

const AGENT = "0b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b";
const RUN = "1b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b";
const REVISION = "2b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b";
const THREAD = "3b7f3c1e-2a4d-4e6f-9b7a-1c2d3e4f5a6b";
const HASH = "a".repeat(64);

const capture: DraftTestCapture = {
  runId: RUN,
  revisionId: REVISION,
  behaviorHash: HASH,
  mode: "fixture",
  savedVersion: 4,
  draftHash: "d".repeat(64),
  status: null,
  endedReason: null,
  threadId: null,
  matchesCurrentDraft: null,
  currentDraftVersion: null,
  inputs: null,
};
const testRun = (fields: Record<string, unknown> = {}) => ({
  runId: RUN,
  agentId: AGENT,
  revisionId: REVISION,
  behaviorHash: HASH,
  mode: "fixture",
  status: "running",
  threadId: null,
  matchesCurrentDraft: true,
  currentDraftVersion: 4,
  inputs: {},
  inputSchema: null,
  ...fields,
});

describe("starting a draft test", () => {
  it.each([
    [409, { code: "draft_changed" }, "refused", "The saved draft changed. Review it and test again."],
    [429, { code: "draft_test_capacity" }, "refused", "Draft testing is at capacity. Wait for a test to finish or stop one before trying again."],
    [409, { code: "draft_test_capacity" }, "retry", TEST_UNAVAILABLE_TEXT],
    [409, { code: "something_new" }, "retry", TEST_UNAVAILABLE_TEXT],
    [500, {}, "retry", TEST_UNAVAILABLE_TEXT],
    [202, { run: { runId: RUN, revisionId: REVISION, behaviorHash: "ABC" } }, "retry", TEST_UNCONFIRMED_TEXT],
  ])("%s %j keeps or drops the prepared body (%s)", (status, body, kind, text) => {
    expect(interpretStart({ status, body })).toEqual({ kind, text });
  });

  it("accepts a 202 naming UUIDs and a 64-hex behaviour hash", () => {
    expect(interpretStart({ status: 202, body: { run: testRun() } })).toEqual({
      kind: "started",
      runId: RUN,
      revisionId: REVISION,
      behaviorHash: HASH,
    });
  });
});

describe("refreshing a captured test", () => {
  it.each([
    [{ status: 500, body: {} }, "Draft test status is unavailable."],
    [{ status: 200, body: { run: testRun({ revisionId: RUN }) } }, "Draft test status did not match this capture."],
    [{ status: 200, body: { run: testRun({ status: "queued" }) } }, "Draft test status did not match this capture."],
    [{ status: 200, body: { run: testRun({ matchesCurrentDraft: "yes" }) } }, "Draft test comparison is unavailable."],
    [{ status: 200, body: { run: testRun({ currentDraftVersion: 0 }) } }, "Draft test comparison is unavailable."],
    [{ status: 200, body: { run: testRun({ threadId: "t" }) } }, "Draft test thread is unavailable."],
  ])("refuses %j", (answer, reason) => {
    expect(checkTestStatus(answer, capture, AGENT, true)).toEqual({ ok: false, reason });
  });

  it("takes a thread once and refuses a different one later", () => {
    const first = checkTestStatus({ status: 200, body: { run: testRun({ threadId: THREAD, status: "needs_attention" }) } }, capture, AGENT, true);
    expect(first).toMatchObject({ ok: true, update: { threadId: THREAD, status: "needs_attention" } });
    const known = { ...capture, threadId: THREAD };
    expect(checkTestStatus({ status: 200, body: { run: testRun({ threadId: null }) } }, known, AGENT, true)).toEqual({
      ok: false,
      reason: "Draft test thread changed.",
    });
  });

  it("does not need the comparison fields without restore", () => {
    const answer = { status: 200, body: { run: testRun({ matchesCurrentDraft: undefined, currentDraftVersion: undefined }) } };
    expect(checkTestStatus(answer, capture, AGENT, false)).toMatchObject({ ok: true });
  });
});

describe("stopping a test", () => {
  it.each([
    [{ status: 200, body: { runId: RUN, status: "failed", cancelled: true } }, { ok: true, status: "failed", cancelled: true }],
    [{ status: 200, body: { runId: RUN, status: "succeeded", cancelled: false } }, { ok: true, status: "succeeded", cancelled: false }],
    [{ status: 200, body: { runId: RUN, status: "running", cancelled: true } }, { ok: false, reason: "Draft test cancellation did not match this run." }],
    [{ status: 200, body: { runId: "other", status: "failed", cancelled: true } }, { ok: false, reason: "Draft test could not be stopped. Refresh its status or try Stop again." }],
    [{ status: 404, body: {} }, { ok: false, reason: "Draft test could not be stopped. Refresh its status or try Stop again." }],
  ])("%j", (answer, result) => {
    expect(checkCancel(answer, RUN)).toEqual(result);
  });
});

describe("restoring the latest test", () => {
  it("reads 404 as none and a full answer as a capture with its inputs", () => {
    expect(readRestoredTest({ status: 404, body: null }, AGENT)).toEqual({ kind: "none" });
    const restored = readRestoredTest({ status: 200, body: { run: testRun({ inputs: { when: "2024-02-29" }, draftVersion: 3 }) } }, AGENT);
    expect(restored).toMatchObject({ kind: "restored", capture: { savedVersion: 3, inputs: { when: "2024-02-29" } } });
  });

  it.each([
    ["another agent", { agentId: RUN }, "Captured test did not match this agent."],
    ["an unreadable input schema", { inputSchema: { properties: { a: { type: "date" } } } }, "Captured test did not match this agent."],
    ["inputs that are not an object", { inputs: [] }, "Captured test did not match this agent."],
    ["a bad mode", { mode: "live" }, "Captured test did not match this agent."],
    ["inputs over 32768 bytes", { inputs: { a: "x".repeat(32768) } }, "Captured test details are too large."],
  ])("refuses %s", (_case, fields, reason) => {
    expect(readRestoredTest({ status: 200, body: { run: testRun(fields) } }, AGENT)).toEqual({ kind: "failed", reason });
  });
});

describe("draft changed since this test", () => {
  const facts = { capture, unsavedChanges: false, savedDraftHash: capture.draftHash, savedVersion: 4 };
  it.each([
    ["nothing changed", {}, false],
    ["no capture", { capture: null, unsavedChanges: true }, false],
    ["unsaved changes in the editor", { unsavedChanges: true }, true],
    ["the saved draft changed", { savedDraftHash: "e".repeat(64) }, true],
    ["the gateway says it no longer matches", { capture: { ...capture, matchesCurrentDraft: false } }, true],
    ["a newer saved version", { savedVersion: 5 }, true],
  ])("%s", (_case, change, changed) => {
    expect(draftChangedSinceTest({ ...facts, ...change })).toBe(changed);
  });
});
