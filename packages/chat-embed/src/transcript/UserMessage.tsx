import type { FileUIPart, UIMessage } from "ai";
import { memo } from "react";
import { AttachmentThumbnail } from "./AttachmentThumbnail";

/** The user's attachments, then their text (shown as typed, never as Markdown). */
export const UserMessage = memo(function UserMessage({ message }: { message: UIMessage }) {
  const files = message.parts.filter((part): part is FileUIPart => part.type === "file");
  const texts = message.parts.flatMap((part) => (part.type === "text" && part.text !== "" ? [part.text] : []));
  return (
    <div className="ochat-message ochat-message-user">
      {files.length > 0 ? (
        <div className="ochat-attachments">
          {files.map((part, index) => (
            <AttachmentThumbnail key={`${index}:${part.url}`} part={part} />
          ))}
        </div>
      ) : null}
      {texts.length > 0 ? <div className="ochat-user-text">{texts.join("\n\n")}</div> : null}
    </div>
  );
});
