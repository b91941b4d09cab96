import type { FileUIPart } from "ai";
import { useEffect, useRef, useState } from "react";
import { useMessageResources } from "../view/messageResources";
import { FileIcon } from "./icons";

const ATTACHMENT_PATH = /^\/chat\/attachments\/[A-Za-z0-9-]+$/;
const RENDERABLE_TYPES: ReadonlySet<string> = new Set(["image/png", "image/jpeg", "image/gif", "image/webp"]);

const nameOf = (part: FileUIPart) => part.filename || "Attachment";

/** An uploaded image fetched with the user's token; anything else, or a failure, shows a file icon. */
export function AttachmentThumbnail({ part }: { part: FileUIPart }) {
  const { fetchAttachment } = useMessageResources();
  const fetchable = part.mediaType.startsWith("image/") && ATTACHMENT_PATH.test(part.url);
  const [src, setSrc] = useState<string | null>(null);
  const objectUrl = useRef<string | null>(null);

  const release = () => {
    if (objectUrl.current !== null) URL.revokeObjectURL(objectUrl.current);
    objectUrl.current = null;
  };

  useEffect(() => {
    if (!fetchable) return;
    const controller = new AbortController();
    fetchAttachment(part.url, controller.signal)
      .then((blob) => {
        if (controller.signal.aborted) return;
        // Only plain image types render; anything else is relabelled so the browser will not interpret it.
        const safe = RENDERABLE_TYPES.has(blob.type) ? blob : new Blob([blob], { type: "application/octet-stream" });
        objectUrl.current = URL.createObjectURL(safe);
        setSrc(objectUrl.current);
      })
      .catch(() => undefined);
    return () => {
      controller.abort();
      release();
      setSrc(null);
    };
  }, [fetchable, fetchAttachment, part.url]);

  if (src !== null) {
    return (
      <figure className="ochat-attachment">
        <img
          className="ochat-attachment-image"
          src={src}
          alt={nameOf(part)}
          onError={() => {
            release();
            setSrc(null);
          }}
        />
      </figure>
    );
  }
  return (
    <figure className="ochat-attachment ochat-attachment-file">
      <FileIcon />
      <figcaption className="ochat-truncate">{nameOf(part)}</figcaption>
    </figure>
  );
}
