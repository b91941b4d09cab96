import { attachmentKind, type AttachmentKind } from "./attachmentRules";

/** What the gateway answered for an uploaded file. */
export interface UploadedAttachment {
  id: string;
  mediaType: string;
  filename: string;
}

export interface PendingAttachment {
  id: string;
  kind: AttachmentKind;
  name: string;
  mediaType: string;
  /** A local object URL of the file, for image thumbnails; null for other kinds. */
  previewUrl: string | null;
}

/** The attachments uploaded for the next user message. */
export interface AttachmentOutbox {
  /** Adds an uploaded attachment; `file` is the local copy an image thumbnail is drawn from. */
  add(attachment: UploadedAttachment, file?: Blob): void;
  /** Drops attachments (the user removed them, or the request that carried them was accepted). */
  remove(ids: readonly string[]): void;
  /** The ids waiting to go out, read at send time; nothing is removed. */
  peekIds(): string[];
  snapshot(): readonly PendingAttachment[];
  subscribe(listener: () => void): () => void;
}

export interface ObjectUrls {
  create(blob: Blob): string;
  revoke(url: string): void;
}

const browserObjectUrls: ObjectUrls = {
  create: (blob) => URL.createObjectURL(blob),
  revoke: (url) => URL.revokeObjectURL(url),
};

export function createAttachmentOutbox(objectUrls: ObjectUrls = browserObjectUrls): AttachmentOutbox {
  let pending: readonly PendingAttachment[] = [];
  const listeners = new Set<() => void>();
  const publish = (next: readonly PendingAttachment[]) => {
    pending = next;
    for (const listener of listeners) listener();
  };
  return {
    add(attachment, file) {
      if (pending.some((entry) => entry.id === attachment.id)) return;
      const kind = attachmentKind(attachment.mediaType);
      const previewUrl = kind === "image" && file ? objectUrls.create(file) : null;
      publish([
        ...pending,
        { id: attachment.id, kind, name: attachment.filename, mediaType: attachment.mediaType, previewUrl },
      ]);
    },
    remove(ids) {
      const dropped = pending.filter((entry) => ids.includes(entry.id));
      if (dropped.length === 0) return;
      for (const entry of dropped) if (entry.previewUrl !== null) objectUrls.revoke(entry.previewUrl);
      publish(pending.filter((entry) => !ids.includes(entry.id)));
    },
    peekIds: () => pending.map((entry) => entry.id),
    snapshot: () => pending,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
