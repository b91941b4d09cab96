import { describe, expect, it } from "vitest";
import { refusalOutcome, type AnswerRefusal, type RefusalOutcome } from "./answerRefusal";

const shown = (message: string, final: boolean): RefusalOutcome => ({ kind: "shown", message, final });

describe("refusalOutcome", () => {
  it.each<[AnswerRefusal, RefusalOutcome]>([
    ...["question_superseded", "question_mismatch", "question_generation_required", "question_ambiguous"].map(
      (code): [AnswerRefusal, RefusalOutcome] => [
        { status: 409, error: "anything", code },
        shown("This question expired. Reload the chat to see the current question.", true),
      ],
    ),
    [{ status: 409, error: "turn already streaming" }, { kind: "busy" }],
    [{ status: 409, error: "thread busy" }, { kind: "busy" }],
    [{ status: 409, error: "too many pending decisions" }, { kind: "busy" }],
    [{ status: 409, error: "expired", code: "question_expired" }, shown("This question expired before anyone answered it.", true)],
    [{ status: 409, error: "already answered" }, { kind: "already-answered" }],
    [{ status: 400, error: "answer not accepted", reason: "pick one" }, shown("That answer was not accepted: pick one", false)],
    [{ status: 400, error: "answer not accepted" }, shown("That answer was not accepted.", false)],
    [{ status: 404, error: "no such question" }, shown("This question can no longer be answered.", true)],
    [{ status: 403, error: "read only" }, shown("You can read this chat but cannot answer for it.", true)],
    [{ status: 409, error: "something new" }, shown("Could not send the answer (something new).", false)],
    [{ status: 500, error: "chat error: 500" }, shown("Could not send the answer (chat error: 500).", false)],
  ])("%j", (refusal, outcome) => {
    expect(refusalOutcome(refusal)).toEqual(outcome);
  });
});
