import type { UIMessage } from "ai";
import type { MessageStatus } from "../transcript/messageStatus";
import { toolCallFact } from "../transcript/toolCallFacts";
import { ToolCallCard } from "../transcript/ToolCallCard";
import type { ToolPart } from "../transcript/toolParts";
import { useWidgetActions } from "../view/widgetActions";
import { parseChoice, pickedOption } from "./choice";

export interface ChoiceCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
}

/** The `ask_user` card: one button per option, each sending its label as the user's next message. */
export function ChoiceCard({ message, part, status }: ChoiceCardProps) {
  const actions = useWidgetActions();
  const complete = part.state === "output-available";
  const streaming = part.state === "input-streaming" || part.state === "input-available";
  const fact = toolCallFact(part, status);
  const choice = parseChoice(part.input, complete);
  if (choice === null || !(complete || (streaming && fact === "running"))) {
    return <ToolCallCard message={message} part={part} status={status} />;
  }
  const picked = pickedOption(choice, actions.nextUserText(message.id));
  const { sendText } = actions;
  const disabled = picked !== undefined || actions.running() || !complete || sendText === null;
  return (
    <div className="ochat-widget ochat-choice">
      <p className="ochat-widget-title">{choice.question}</p>
      {choice.context ? <p className="ochat-widget-note">{choice.context}</p> : null}
      <div className="ochat-widget-actions">
        {choice.options.map((option) => (
          <button
            key={option.label}
            type="button"
            disabled={disabled}
            aria-pressed={picked === option}
            {...(option.hint ? { title: `${option.label}: ${option.hint}` } : {})}
            onClick={() => sendText?.(option.label)}
          >
            {option.label}
          </button>
        ))}
        {choice.allowOther ? (
          <button type="button" disabled={disabled} onClick={() => actions.focusComposer()}>
            Something else
          </button>
        ) : null}
      </div>
    </div>
  );
}
