/** What the question card does with an answer the gateway did not take. */

/** Waits before each new attempt while the thread is busy: five sends at most. */
export const BUSY_RETRY_DELAYS_MS: readonly number[] = [500, 1000, 2000, 4000];

export interface AnswerRefusal {
  status: number;
  error: string;
  reason?: string;
  code?: string;
}

export type RefusalOutcome =
  | { kind: "busy" }
  | { kind: "already-answered" }
  | { kind: "shown"; message: string; final: boolean };

const SUPERSEDED_CODES = new Set([
  "question_superseded",
  "question_mismatch",
  "question_generation_required",
  "question_ambiguous",
]);
const BUSY_ERRORS = new Set(["turn already streaming", "thread busy", "too many pending decisions"]);

export const BUSY_TEXT = "Orvia is still busy with this chat. Try again in a moment.";
export const ALREADY_ANSWERED_TEXT = "This question was already answered. Reload the chat to see the answer.";
export const NETWORK_TEXT = "Could not reach Orvia. Check your connection and try again.";

const shown = (message: string, final: boolean): RefusalOutcome => ({ kind: "shown", message, final });

export function refusalOutcome(refusal: AnswerRefusal): RefusalOutcome {
  const { status, error } = refusal;
  if (status === 409) {
    if (refusal.code !== undefined && SUPERSEDED_CODES.has(refusal.code)) {
      return shown("This question expired. Reload the chat to see the current question.", true);
    }
    if (BUSY_ERRORS.has(error)) return { kind: "busy" };
    if (error === "expired") return shown("This question expired before anyone answered it.", true);
    if (error === "already answered") return { kind: "already-answered" };
  }
  if (status === 400) {
    const reason = refusal.reason?.trim();
    return shown(reason ? `That answer was not accepted: ${reason}` : "That answer was not accepted.", false);
  }
  if (status === 404) return shown("This question can no longer be answered.", true);
  if (status === 403) return shown("You can read this chat but cannot answer for it.", true);
  return shown(`Could not send the answer (${error}).`, false);
}
