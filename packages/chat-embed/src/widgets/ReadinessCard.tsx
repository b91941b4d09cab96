import type { UIMessage } from "ai";
import type { MessageStatus } from "../transcript/messageStatus";
import { toolCallFact } from "../transcript/toolCallFacts";
import { ToolCallCard } from "../transcript/ToolCallCard";
import type { ToolPart } from "../transcript/toolParts";
import { useWidgetActions } from "../view/widgetActions";
import { readReadiness, scheduleText, valueText } from "./agentDraft";

export interface ReadinessCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
}

/** Whether the agent in the editor can be published, and what stands in the way. */
export function ReadinessCard({ message, part, status }: ReadinessCardProps) {
  const host = useWidgetActions().agentHost();
  const readiness = toolCallFact(part, status) === "complete" ? readReadiness(part.output) : null;
  if (!readiness) return <ToolCallCard message={message} part={part} status={status} />;
  const runs = scheduleText(
    { triggerKind: readiness.trigger, scheduleCron: readiness.scheduleCron, scheduleTz: readiness.scheduleTz },
    host.format,
  );
  return (
    <div className="ochat-widget ochat-readiness">
      <p className="ochat-widget-title">{readiness.ready ? "Ready to publish" : "Not ready to publish"}</p>
      {readiness.problems.length > 0 ? (
        <ul>
          {readiness.problems.map((problem) => (
            <li key={problem}>{problem}</li>
          ))}
        </ul>
      ) : null}
      <dl className="ochat-readiness-rows">
        <dt>Runs</dt>
        <dd>{runs}</dd>
        {readiness.waitsForYou.length > 0 ? (
          <>
            <dt>Waits for you</dt>
            <dd>{valueText("toolAllowlist", readiness.waitsForYou, host.format)}</dd>
          </>
        ) : null}
      </dl>
      {readiness.cautions.length > 0 ? (
        <ul>
          {readiness.cautions.map((caution) => (
            <li key={caution}>{caution}</li>
          ))}
        </ul>
      ) : null}
      {readiness.ready && (host.undo !== null || host.reveal !== null) ? (
        <p className="ochat-widget-note">Publish from the bar at the top of this panel.</p>
      ) : null}
    </div>
  );
}
