import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { AttachmentOutbox, PendingAttachment } from "./attachmentOutbox";
import { attachmentRefusal } from "./attachmentRules";
import { uploadAttachment, type AttachmentUploadConnection } from "./uploadAttachment";

/** The outbox of the view and where its files are uploaded. */
export interface ComposerAttachments extends AttachmentUploadConnection {
  outbox: AttachmentOutbox;
}

const NOTHING_PENDING: readonly PendingAttachment[] = [];
const subscribeToNothing = () => () => {};
const nothingPending = () => NOTHING_PENDING;

export interface AttachmentUploads {
  pending: readonly PendingAttachment[];
  uploading: readonly { key: number; name: string }[];
  error: string | null;
  dismissError(): void;
  addFiles(files: readonly File[]): void;
  remove(id: string): void;
}

/** Checks and uploads added files; uploads in flight count towards the per-message limit. */
export function useAttachmentUploads(attachments: ComposerAttachments | null): AttachmentUploads {
  const outbox = attachments?.outbox;
  const pending = useSyncExternalStore(
    outbox?.subscribe ?? subscribeToNothing,
    outbox?.snapshot ?? nothingPending,
    outbox?.snapshot ?? nothingPending,
  );
  const [uploading, setUploading] = useState<readonly { key: number; name: string }[]>([]);
  const [error, setError] = useState<string | null>(null);
  const inFlight = useRef(0);
  const nextKey = useRef(0);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const upload = useCallback((file: File, target: ComposerAttachments) => {
    const key = ++nextKey.current;
    inFlight.current += 1;
    setUploading((current) => [...current, { key, name: file.name }]);
    uploadAttachment(target, file)
      .then(
        (attachment) => {
          if (!mounted.current) return;
          target.outbox.add(attachment, file);
          setError(null);
        },
        (failure: unknown) => {
          if (mounted.current) setError(failure instanceof Error ? failure.message : "");
        },
      )
      .finally(() => {
        inFlight.current -= 1;
        if (mounted.current) setUploading((current) => current.filter((entry) => entry.key !== key));
      });
  }, []);

  const addFiles = (files: readonly File[]) => {
    if (!attachments) return;
    for (const file of files) {
      const refusal = attachmentRefusal(file, attachments.outbox.peekIds().length + inFlight.current);
      if (refusal !== null) setError(refusal);
      else upload(file, attachments);
    }
  };

  return {
    pending,
    uploading,
    error,
    dismissError: useCallback(() => setError(null), []),
    addFiles,
    remove: (id: string) => outbox?.remove([id]),
  };
}
