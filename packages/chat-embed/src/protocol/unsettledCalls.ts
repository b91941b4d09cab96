import { isToolUIPart, type UIMessage } from "ai";

/** The error text the gateway stores on a call that a stopped turn left without its result. */
export const STOPPED_CALL_TEXT = "Stopped before it finished.";

type Part = UIMessage["parts"][number];
type ToolPart = Extract<Part, { toolCallId: string }>;

const hasResult = (part: ToolPart) =>
  part.state === "output-available" || part.state === "output-error" || part.state === "output-denied";

/** An approval the gateway closed without a decision (it expired, or its turn was stopped). */
const isClosedApproval = (part: ToolPart) => {
  const approval = (part as { approval?: { resolution?: unknown } }).approval;
  return typeof approval?.resolution === "string";
};

/** A call the gateway has not settled: no result, and no closed approval. */
export const isUnsettledCall = (part: Part): boolean => isToolUIPart(part) && !hasResult(part) && !isClosedApproval(part);

export function hasUnsettledCalls(message: UIMessage | undefined): boolean {
  return message?.role === "assistant" && message.parts.some(isUnsettledCall);
}

/**
 * The message as the gateway stores it once its turn was stopped: calls without a result failed with
 * the stop's text, and undecided approvals are cancelled. Shown at once, before the stored copy is read.
 */
export function stopUnsettledCalls(message: UIMessage): UIMessage {
  if (!hasUnsettledCalls(message)) return message;
  const parts = message.parts.map((part): Part => {
    if (!isToolUIPart(part) || !isUnsettledCall(part)) return part;
    if (part.state === "approval-requested") {
      const approval: typeof part.approval & { resolution: string } = { ...part.approval, resolution: "cancelled" };
      return { ...part, approval };
    }
    return { ...part, state: "output-error", errorText: STOPPED_CALL_TEXT } as Part;
  });
  return { ...message, parts };
}
