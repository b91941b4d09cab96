import type { RawAnswer } from "../client/draftTestRequests";
import { readInputSchema } from "./inputSchema";
import { isObject, isUuid, member, type JsonObject } from "./read";

export type DraftTestMode = "fixture" | "connected";

export const KNOWN_TEST_STATUSES: ReadonlySet<string> = new Set([
  "running",
  "succeeded",
  "failed",
  "needs_attention",
  "abandoned",
  "expired",
]);

/** What a started test is pinned to; every later answer must name the same run, revision and hash. */
export interface DraftTestCapture {
  runId: string;
  revisionId: string;
  behaviorHash: string;
  mode: DraftTestMode;
  savedVersion: number;
  /** The canonical draft hash the test was started with. */
  draftHash: string;
  status: string | null;
  endedReason: string | null;
  threadId: string | null;
  matchesCurrentDraft: boolean | null;
  currentDraftVersion: number | null;
  /** Shown read-only for a restored capture. */
  inputs: JsonObject | null;
}

const HASH = /^[0-9a-f]{64}$/;
const isHash = (value: unknown): value is string => typeof value === "string" && HASH.test(value);
const isMode = (value: unknown): value is DraftTestMode => value === "fixture" || value === "connected";

export const START_REFUSALS: Readonly<Record<string, readonly [number, string]>> = {
  draft_changed: [409, "The saved draft changed. Review it and test again."],
  draft_test_in_flight: [
    409,
    "This agent already has a run in progress for you. Wait for it to finish or stop it before testing again.",
  ],
  draft_test_operation_conflict: [409, "This test request changed. Review the draft and start a new test."],
  draft_test_fixture_unavailable: [
    409,
    "Testing without external tools is unavailable for this draft. Choose Connected tools to test with its current tools.",
  ],
  draft_test_capacity: [429, "Draft testing is at capacity. Wait for a test to finish or stop one before trying again."],
};

export const TEST_UNAVAILABLE_TEXT = "Draft testing is unavailable. Try again after checking the saved draft.";
export const TEST_UNCONFIRMED_TEXT = "The test could not be confirmed. Retry to check the same saved draft.";

export type StartOutcome =
  | { kind: "started"; runId: string; revisionId: string; behaviorHash: string }
  /** The prepared body is dropped: the next attempt prepares a new one with a new operation key. */
  | { kind: "refused"; text: string }
  /** The prepared body is kept for "Retry test". */
  | { kind: "retry"; text: string };

export function interpretStart(answer: RawAnswer): StartOutcome {
  const code = member(answer.body, "code");
  if (typeof code === "string" && Object.hasOwn(START_REFUSALS, code)) {
    const [status, text] = START_REFUSALS[code] as readonly [number, string];
    if (status === answer.status) return { kind: "refused", text };
  }
  if (answer.status !== 202) return { kind: "retry", text: TEST_UNAVAILABLE_TEXT };
  const run = member(answer.body, "run");
  const runId = member(run, "runId");
  const revisionId = member(run, "revisionId");
  const behaviorHash = member(run, "behaviorHash");
  if (!isUuid(runId) || !isUuid(revisionId) || !isHash(behaviorHash)) return { kind: "retry", text: TEST_UNCONFIRMED_TEXT };
  return { kind: "started", runId, revisionId, behaviorHash };
}

export const STATUS_UNCONFIRMED_TEXT = "Draft test status could not be confirmed. Refresh to check this capture again.";

export type StatusCheck =
  | { ok: true; update: Pick<DraftTestCapture, "status" | "endedReason" | "threadId" | "matchesCurrentDraft" | "currentDraftVersion"> }
  | { ok: false; reason: string };

const isVersion = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 1;

/** A refreshed test state, accepted only when it still describes the captured run. */
export function checkTestStatus(answer: RawAnswer, capture: DraftTestCapture, agentId: string, restoreOn: boolean): StatusCheck {
  if (answer.status !== 200) return { ok: false, reason: "Draft test status is unavailable." };
  const run = member(answer.body, "run") ?? answer.body;
  if (!isObject(run)) return { ok: false, reason: "Draft test status is unavailable." };
  const same =
    run["runId"] === capture.runId &&
    run["agentId"] === agentId &&
    run["revisionId"] === capture.revisionId &&
    run["behaviorHash"] === capture.behaviorHash &&
    run["mode"] === capture.mode &&
    typeof run["status"] === "string" &&
    KNOWN_TEST_STATUSES.has(run["status"]);
  if (!same) return { ok: false, reason: "Draft test status did not match this capture." };
  const matches = run["matchesCurrentDraft"];
  const version = run["currentDraftVersion"];
  if (restoreOn && (typeof matches !== "boolean" || !isVersion(version))) {
    return { ok: false, reason: "Draft test comparison is unavailable." };
  }
  const threadId = run["threadId"];
  if (threadId !== null && !isUuid(threadId)) return { ok: false, reason: "Draft test thread is unavailable." };
  if (capture.threadId !== null && threadId !== capture.threadId) return { ok: false, reason: "Draft test thread changed." };
  return {
    ok: true,
    update: {
      status: run["status"] as string,
      endedReason: typeof run["endedReason"] === "string" ? run["endedReason"] : null,
      threadId,
      matchesCurrentDraft: typeof matches === "boolean" ? matches : null,
      currentDraftVersion: isVersion(version) ? version : null,
    },
  };
}

export const STOP_FAILED_TEXT = "Draft test could not be stopped. Refresh its status or try Stop again.";

export type CancelCheck = { ok: true; status: string; cancelled: boolean } | { ok: false; reason: string };

export function checkCancel(answer: RawAnswer, runId: string): CancelCheck {
  const body = answer.body;
  const status = member(body, "status");
  const cancelled = member(body, "cancelled");
  if (answer.status !== 200 || member(body, "runId") !== runId || typeof status !== "string" || !KNOWN_TEST_STATUSES.has(status) || typeof cancelled !== "boolean") {
    return { ok: false, reason: STOP_FAILED_TEXT };
  }
  if (cancelled && status !== "failed") return { ok: false, reason: "Draft test cancellation did not match this run." };
  return { ok: true, status, cancelled };
}

/** Stop is offered while the test may still be doing something. */
export const canStop = (status: string | null): boolean => status === null || status === "running" || status === "needs_attention";

export const isTestTerminal = (status: string | null): boolean =>
  status === "succeeded" || status === "failed" || status === "abandoned" || status === "expired";

export const MAX_CAPTURED_JSON_BYTES = 32768;
export const RESTORE_FAILED_TEXT = "The previous captured test could not be loaded. Reload the agent to try again.";

const jsonBytes = (value: unknown): number => new TextEncoder().encode(JSON.stringify(value)).length;

export type RestoreCheck = { kind: "none" } | { kind: "restored"; capture: DraftTestCapture } | { kind: "failed"; reason: string };

/** The latest test of this agent, to show again after a reload. */
export function readRestoredTest(answer: RawAnswer, agentId: string): RestoreCheck {
  if (answer.status === 404) return { kind: "none" };
  const run = member(answer.body, "run");
  if (answer.status !== 200 || !isObject(run)) return { kind: "failed", reason: RESTORE_FAILED_TEXT };
  const { runId, revisionId, behaviorHash, mode, status, threadId, inputs, inputSchema, matchesCurrentDraft, currentDraftVersion } = run;
  const valid =
    run["agentId"] === agentId &&
    isUuid(runId) &&
    isUuid(revisionId) &&
    isHash(behaviorHash) &&
    isMode(mode) &&
    typeof status === "string" &&
    KNOWN_TEST_STATUSES.has(status) &&
    (threadId === null || isUuid(threadId)) &&
    isObject(inputs) &&
    (inputSchema === null || readInputSchema(inputSchema) !== null) &&
    typeof matchesCurrentDraft === "boolean" &&
    isVersion(currentDraftVersion);
  if (!valid) return { kind: "failed", reason: "Captured test did not match this agent." };
  if (jsonBytes(inputs) > MAX_CAPTURED_JSON_BYTES || jsonBytes(inputSchema) > MAX_CAPTURED_JSON_BYTES) {
    return { kind: "failed", reason: "Captured test details are too large." };
  }
  const draftVersion = run["draftVersion"];
  return {
    kind: "restored",
    capture: {
      runId,
      revisionId,
      behaviorHash,
      mode,
      savedVersion: isVersion(draftVersion) ? draftVersion : currentDraftVersion,
      draftHash: "",
      status,
      endedReason: typeof run["endedReason"] === "string" ? run["endedReason"] : null,
      threadId: threadId as string | null,
      matchesCurrentDraft,
      currentDraftVersion,
      inputs,
    },
  };
}

export interface DraftChangeFacts {
  capture: DraftTestCapture | null;
  unsavedChanges: boolean;
  /** The canonical hash of the saved draft now, when known. */
  savedDraftHash: string | null;
  savedVersion: number;
}

/** Whether the capture no longer describes the draft in front of the user. */
export function draftChangedSinceTest({ capture, unsavedChanges, savedDraftHash, savedVersion }: DraftChangeFacts): boolean {
  if (capture === null) return false;
  return (
    unsavedChanges ||
    (capture.draftHash !== "" && savedDraftHash !== null && savedDraftHash !== capture.draftHash) ||
    capture.matchesCurrentDraft === false ||
    savedVersion !== capture.savedVersion
  );
}
