import type { UIMessage } from "ai";
import { useEffect, useRef, useState } from "react";
import type { QuestionBinding } from "../client";
import type { MessageStatus } from "../transcript/messageStatus";
import { approvalOf, type ToolPart } from "../transcript/toolParts";
import { ToolCallCard } from "../transcript/ToolCallCard";
import { useWidgetActions } from "../view/widgetActions";
import { BUSY_RETRY_DELAYS_MS, BUSY_TEXT, ALREADY_ANSWERED_TEXT, NETWORK_TEXT, refusalOutcome } from "./answerRefusal";
import { answerText, emptyDraft, parseQuestion, validateAnswer, type AnswerDraft, type Question } from "./question";
import { QuestionInputs } from "./QuestionInputs";
import { useMounted } from "./useMounted";

export interface QuestionCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
}

interface RecordedOutput {
  status?: unknown;
  answer?: unknown;
  note?: unknown;
}

/** The `ask_human` card: the question with its input, or a summary once it has its answer. */
export function QuestionCard({ message, part, status }: QuestionCardProps) {
  const question = parseQuestion(part.input);
  const approval = approvalOf(part);
  const output = (part.state === "output-available" ? part.output : undefined) as RecordedOutput | undefined;
  const answered = output?.status === "answered" || output?.status === "unanswered";
  const usable =
    question !== null &&
    (approval === undefined || approval.approved === true) &&
    status !== "incomplete" &&
    (part.state === "input-available" || answered);
  if (!usable) return <ToolCallCard message={message} part={part} status={status} />;
  if (answered) return <QuestionSummary question={question} output={output} />;
  return <OpenQuestion message={message} part={part} status={status} question={question} />;
}

function QuestionSummary({ question, output }: { question: Question; output: RecordedOutput }) {
  return (
    <div className="ochat-widget ochat-widget--quiet">
      <p className="ochat-widget-quiet-title">{question.question}</p>
      <p>
        {output.status === "answered"
          ? `Answered: ${answerText(question, output.answer)}`
          : `Not answered. ${typeof output.note === "string" ? output.note : ""}`.trim()}
      </p>
    </div>
  );
}

type BindingState = { kind: "loading" } | { kind: "ready"; binding: QuestionBinding } | { kind: "gone" };

interface Notice {
  message: string;
  final: boolean;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function OpenQuestion(props: QuestionCardProps & { question: Question }) {
  const { message, part, status, question } = props;
  const actions = useWidgetActions();
  const mounted = useMounted();
  const running = actions.running() || status === "running";
  const [binding, setBinding] = useState<BindingState>({ kind: "loading" });
  const [draft, setDraft] = useState<AnswerDraft>(() => emptyDraft(question));
  const [sending, setSending] = useState(false);
  const [notice, setNotice] = useState<Notice | null>(null);
  const noticeRef = useRef<HTMLParagraphElement>(null);

  useEffect(() => {
    if (running) return;
    let current = true;
    setBinding({ kind: "loading" });
    actions
      .loadQuestionBinding(message.id, part.toolCallId, part.input)
      .then(
        (loaded) => (loaded ? ({ kind: "ready", binding: loaded } as const) : ({ kind: "gone" } as const)),
        () => ({ kind: "gone" }) as const,
      )
      .then((next) => {
        if (current) setBinding(next);
      });
    return () => {
      current = false;
    };
  }, [actions, running, message.id, part.toolCallId, part.input]);

  useEffect(() => {
    if (notice?.final) noticeRef.current?.focus();
  }, [notice]);

  const answer = actions.answerQuestion;
  const finalNotice = notice?.final === true;
  const disabled = binding.kind !== "ready" || answer === null || sending || finalNotice || running;
  const validated = question.answerType === "confirm" ? null : validateAnswer(question, draft);

  const send = async (value: unknown) => {
    if (binding.kind !== "ready" || answer === null || disabled) return;
    setSending(true);
    setNotice(null);
    const shown = await deliver(value, binding.binding, answer);
    if (!mounted.current) return;
    setSending(false);
    if (shown) setNotice(shown);
  };

  // Null when the answer was recorded as the call's output.
  const deliver = async (
    value: unknown,
    current: QuestionBinding,
    post: NonNullable<typeof answer>,
  ): Promise<Notice | null> => {
    for (let attempt = 0; ; attempt += 1) {
      let result;
      try {
        result = await post(part.toolCallId, value, current);
      } catch (error) {
        return { message: error instanceof TypeError ? NETWORK_TEXT : `Could not send the answer (${String(error)}).`, final: false };
      }
      if (!mounted.current) return null;
      if (result.ok) {
        actions.recordAnswer("ask_human", part.toolCallId, { status: "answered", answer: value });
        return null;
      }
      const outcome = refusalOutcome(result);
      if (outcome.kind === "shown") return { message: outcome.message, final: outcome.final };
      if (outcome.kind === "busy") {
        const delay = BUSY_RETRY_DELAYS_MS[attempt];
        if (delay === undefined) return { message: BUSY_TEXT, final: false };
        await wait(delay);
        if (!mounted.current) return null;
        continue;
      }
      const stored = await actions.readStoredAnswer(message.id, part.toolCallId, part.input).catch(() => null);
      if (stored?.fresh && mounted.current) {
        actions.recordAnswer("ask_human", part.toolCallId, { status: "answered", answer: stored.answer });
        return null;
      }
      return { message: ALREADY_ANSWERED_TEXT, final: true };
    }
  };

  return (
    <form
      className="ochat-widget ochat-question"
      onSubmit={(event) => {
        event.preventDefault();
        if (validated?.valid) void send(validated.answer);
      }}
    >
      <p className="ochat-widget-eyebrow">Orvia needs your answer</p>
      <fieldset disabled={disabled}>
        <legend>{question.question}</legend>
        <QuestionInputs
          question={question}
          draft={draft}
          disabled={disabled}
          onChange={setDraft}
          onSubmit={() => {
            if (validated?.valid) void send(validated.answer);
          }}
        />
      </fieldset>
      {binding.kind === "gone" ? (
        <p className="ochat-widget-note">This question is no longer available. Reload the chat to check its latest state.</p>
      ) : answer === null ? (
        <p className="ochat-widget-note">Answer this where the question was asked.</p>
      ) : null}
      {notice ? (
        <p ref={noticeRef} className="ochat-widget-error" role="alert" tabIndex={-1}>
          {notice.message}
        </p>
      ) : null}
      {finalNotice ? null : question.answerType === "confirm" ? (
        <div className="ochat-widget-actions">
          <p className="ochat-widget-note">This answers the question. It does not approve anything.</p>
          <button type="button" disabled={disabled} onClick={() => void send(false)}>
            No
          </button>
          <button type="button" disabled={disabled} onClick={() => void send(true)}>
            Yes
          </button>
        </div>
      ) : (
        <div className="ochat-widget-actions">
          <button type="submit" disabled={disabled || !validated?.valid}>
            {sending ? "Sending…" : "Send answer"}
          </button>
        </div>
      )}
    </form>
  );
}
