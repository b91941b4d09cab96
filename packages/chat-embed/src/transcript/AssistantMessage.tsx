import type { UIMessage } from "ai";
import { memo, useMemo } from "react";
import { useMessageResources } from "../view/messageResources";
import { useThreadRuntime } from "../view/threadRuntime";
import { AssistantPart } from "./AssistantPart";
import { CopyMessageButton } from "./CopyMessageButton";
import { HistoryRecoveryCard } from "./HistoryRecoveryCard";
import { OrviaAvatar } from "./icons";
import { originOf } from "./mediaUrl";
import type { MessageStatus } from "./messageStatus";
import { modelRoute } from "./modelRoute";
import { groupParts } from "./partGroups";
import { RunErrorCard } from "./RunErrorCard";
import { RunGroup } from "./RunGroup";
import { SourcesStrip } from "./SourcesStrip";
import { WorkingIndicator } from "./WorkingIndicator";
import { activityKey, showsWorkingIndicator } from "./workingIndicator";

export interface AssistantMessageProps {
  message: UIMessage;
  status: MessageStatus;
  isLast: boolean;
}

/** The gateway's origin: besides the page's own, the only one that may serve media. */
export function useMediaOrigins(): readonly string[] {
  const { assetBase } = useMessageResources();
  return useMemo(() => {
    const origin = originOf(assetBase);
    return origin === null ? [] : [origin];
  }, [assetBase]);
}

function AssistantMessageView({ message, status, isLast }: AssistantMessageProps) {
  const runtime = useThreadRuntime();
  const { openExternal } = useMessageResources();
  const mediaOrigins = useMediaOrigins();
  const groups = useMemo(() => groupParts(message.parts), [message]);
  const route = useMemo(() => modelRoute(message), [message]);
  const firstRunKey = groups.find((group) => group.kind === "run")?.key;
  const recovery = isLast ? runtime.historyRecovery() : null;
  return (
    <div className="ochat-message ochat-message-assistant">
      <OrviaAvatar />
      <div className="ochat-message-body">
        {groups.map((group) =>
          group.kind === "run" ? (
            <RunGroup
              key={group.key}
              message={message}
              status={status}
              parts={group.parts}
              route={group.key === firstRunKey ? route : null}
            />
          ) : (
            <AssistantPart
              key={group.key}
              message={message}
              part={group.part}
              status={status}
              mediaOrigins={mediaOrigins}
              openExternal={openExternal}
            />
          ),
        )}
        {status === "running" && showsWorkingIndicator(message, groups) ? (
          <WorkingIndicator activity={activityKey(message)} />
        ) : null}
        {recovery !== null && recovery.messageId === message.id ? (
          <HistoryRecoveryCard state={recovery.state} />
        ) : status === "incomplete" ? (
          <RunErrorCard />
        ) : null}
        <SourcesStrip message={message} />
        {status !== "running" ? <CopyMessageButton message={message} mediaOrigins={mediaOrigins} /> : null}
      </div>
    </div>
  );
}

/**
 * Settled messages skip rendering while the last one streams. The last message also reads the
 * thread runtime's request state (error and recovery cards), so it renders whenever the view does.
 */
export const AssistantMessage = memo(
  AssistantMessageView,
  (previous, next) =>
    !previous.isLast && !next.isLast && previous.message === next.message && previous.status === next.status,
);
