import { OrviaAvatar } from "./icons";
import { RunErrorCard } from "./RunErrorCard";
import { WorkingIndicator } from "./WorkingIndicator";

/** Stands in for the reply before its first part arrives, or when the request failed before it began. */
export function PendingAssistantMessage({ running, failed }: { running: boolean; failed: boolean }) {
  return (
    <div className="ochat-message ochat-message-assistant ochat-message-pending">
      <OrviaAvatar />
      <div className="ochat-message-body">
        {running ? <WorkingIndicator activity="pending" /> : failed ? <RunErrorCard /> : null}
      </div>
    </div>
  );
}
