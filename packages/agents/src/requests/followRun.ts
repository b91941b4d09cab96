import type { AgentsClient } from "../client/agentsClient";
import { isUnauthorized } from "../client/agentsTransport";
import type { AgentRun } from "../model/runs";
import { abortableSleep } from "./latestRequest";

export const POLL_WAIT_SECONDS = 25;
export const MAX_POLL_FAILURES = 3;
export const RETRY_DELAY_MS = 2000;
export const MIN_POLL_INTERVAL_MS = 1000;

export const LOST_RUN_TEXT =
  "Lost track of this run. It may still be running, or waiting for approval. Open the run log to see where it is.";
export const UNTRACKED_RUN_TEXT = "The run started. Follow it in the run log.";

export type FollowOutcome = { kind: "ended"; run: AgentRun } | { kind: "stopped"; text: string };

export interface FollowDeps {
  client: Pick<AgentsClient, "pollRun">;
  signal: AbortSignal;
  now?: () => number;
  sleep?: (ms: number, signal: AbortSignal) => Promise<void>;
  /** Each answer that is still "running", so the panel can show progress. */
  onRun?: (run: AgentRun) => void;
}

/**
 * Long-polls a run until it leaves "running". Transport failures and "unavailable" answers count
 * against a budget that any readable run resets; the unauthorized error and aborts propagate.
 */
export async function followRun(runId: string, deps: FollowDeps): Promise<FollowOutcome> {
  const now = deps.now ?? Date.now;
  const sleep = deps.sleep ?? abortableSleep;
  let failures = 0;
  for (;;) {
    const began = now();
    let answer: Awaited<ReturnType<AgentsClient["pollRun"]>> | null = null;
    try {
      answer = await deps.client.pollRun(runId, POLL_WAIT_SECONDS, deps.signal);
    } catch (error) {
      if (isUnauthorized(error) || deps.signal.aborted) throw error;
    }
    if (answer === null || answer.kind === "unavailable") {
      failures += 1;
      if (failures >= MAX_POLL_FAILURES) return { kind: "stopped", text: LOST_RUN_TEXT };
      await sleep(RETRY_DELAY_MS, deps.signal);
      continue;
    }
    if (answer.kind === "gone" || answer.kind === "disabled") return { kind: "stopped", text: UNTRACKED_RUN_TEXT };
    failures = 0;
    if (answer.run.status !== "running") return { kind: "ended", run: answer.run };
    deps.onRun?.(answer.run);
    const elapsed = now() - began;
    if (elapsed < MIN_POLL_INTERVAL_MS) await sleep(MIN_POLL_INTERVAL_MS - elapsed, deps.signal);
  }
}
