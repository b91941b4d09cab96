import type { UIMessage } from "ai";
import { useEffect, useState } from "react";
import { messageCopyText } from "./copyText";

const COPIED_MS = 3000;

export function CopyMessageButton({ message, mediaOrigins }: { message: UIMessage; mediaOrigins: readonly string[] }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const hasText = message.parts.some((part) => part.type === "text" && part.text.trim() !== "");
  const copy = () => {
    const clipboard = typeof navigator === "undefined" ? undefined : navigator.clipboard;
    if (!clipboard) return;
    clipboard.writeText(messageCopyText(message, mediaOrigins)).then(
      () => setCopied(true),
      () => undefined,
    );
  };
  return (
    <div className="ochat-message-actions">
      <button type="button" className="ochat-copy" disabled={!hasText} onClick={copy}>
        {copied ? "Copied" : "Copy message"}
      </button>
    </div>
  );
}
