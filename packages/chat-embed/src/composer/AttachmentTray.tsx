import type { PendingAttachment } from "./attachmentOutbox";
import { Icon } from "./icons";

/** The refusal line and the chips of attachments waiting for the next message. */
export function AttachmentTray(props: {
  error: string | null;
  onDismissError(): void;
  pending: readonly PendingAttachment[];
  uploading: readonly { key: number; name: string }[];
  onRemove(id: string): void;
}) {
  return (
    <>
      {props.error !== null ? (
        <div className="ochat-attach-error" role="alert">
          <span>{props.error || "Could not attach that file"}</span>
          <button type="button" aria-label="Dismiss attachment error" onClick={props.onDismissError}>
            ×
          </button>
        </div>
      ) : null}
      {props.pending.length > 0 || props.uploading.length > 0 ? (
        <ul className="ochat-pending-attachments">
          {props.pending.map((attachment) => (
            <li key={attachment.id} className={`ochat-pending-attachment ochat-pending-attachment--${attachment.kind}`}>
              {attachment.previewUrl !== null ? (
                <img className="ochat-pending-attachment__thumb" src={attachment.previewUrl} alt="" />
              ) : (
                <Icon name="file" className="ochat-pending-attachment__thumb" />
              )}
              <span className="ochat-pending-attachment__name" title={attachment.name}>
                {attachment.name}
              </span>
              <button
                type="button"
                className="ochat-pending-attachment__remove"
                aria-label={`Remove ${attachment.name}`}
                onClick={() => props.onRemove(attachment.id)}
              >
                <Icon name="close" />
              </button>
            </li>
          ))}
          {props.uploading.map((upload) => (
            <li key={`upload-${upload.key}`} className="ochat-pending-attachment ochat-pending-attachment--uploading" aria-busy="true">
              <Icon name="file" className="ochat-pending-attachment__thumb" />
              <span className="ochat-pending-attachment__name">{upload.name}</span>
            </li>
          ))}
        </ul>
      ) : null}
    </>
  );
}
