import type { UIMessage } from "ai";
import { ChatMarkdown } from "./ChatMarkdown";
import { isAllowedMediaUrl } from "./mediaUrl";
import type { MessageStatus } from "./messageStatus";
import { WidgetCard } from "../widgets/WidgetCard";
import { isToolPart, type MessagePart } from "./toolParts";

export interface AssistantPartProps {
  message: UIMessage;
  part: MessagePart;
  status: MessageStatus;
  mediaOrigins: readonly string[];
  openExternal: ((url: string) => Promise<void>) | null;
}

/** A part outside run groups. Sources are listed in the strip; other data parts render nothing. */
export function AssistantPart({ message, part, status, mediaOrigins, openExternal }: AssistantPartProps) {
  if (part.type === "text") {
    return part.text === "" ? null : (
      <ChatMarkdown text={part.text} mediaOrigins={mediaOrigins} openExternal={openExternal} />
    );
  }
  if (isToolPart(part)) return <WidgetCard message={message} part={part} status={status} />;
  if (part.type === "file" && part.mediaType.startsWith("image/") && isAllowedMediaUrl(part.url, mediaOrigins)) {
    return <img className="ochat-message-image" src={part.url} alt={part.filename ?? ""} />;
  }
  return null;
}
