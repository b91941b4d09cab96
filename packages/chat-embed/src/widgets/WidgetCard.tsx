import type { UIMessage } from "ai";
import { lazy, Suspense } from "react";
import type { MessageStatus } from "../transcript/messageStatus";
import { ToolCallCard } from "../transcript/ToolCallCard";
import { isWidgetToolPart, type ToolPart } from "../transcript/toolParts";

export interface WidgetCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
}

// The cards stay out of the chat's first load: most conversations never show one.
const WidgetCards = lazy(() => import("./WidgetCards").then((module) => ({ default: module.WidgetCards })));

/** The card of a tool call: its widget when it has one (the generic card until that has loaded). */
export function WidgetCard(props: WidgetCardProps) {
  if (!isWidgetToolPart(props.part)) return <ToolCallCard {...props} />;
  return (
    <Suspense fallback={<ToolCallCard {...props} />}>
      <WidgetCards {...props} />
    </Suspense>
  );
}
