export const ACCEPTED_ATTACHMENT_TYPES = [
  "image/png",
  "image/jpeg",
  "image/gif",
  "image/webp",
  "application/pdf",
  "text/plain",
  "text/markdown",
  "text/csv",
  "text/tab-separated-values",
  "text/html",
  "text/css",
  "text/javascript",
  "application/javascript",
  "application/json",
  "application/x-yaml",
  "text/yaml",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
] as const;

export const MAX_ATTACHMENT_BYTES = 10485760;
export const MAX_ATTACHMENTS_PER_MESSAGE = 10;

export type AttachmentKind = "image" | "document" | "file";

export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

/**
 * Why a file cannot be added, or null when it may be uploaded. `held` counts the attachments already
 * waiting for this message, uploads in flight included.
 */
export function attachmentRefusal(file: { name: string; size: number }, held: number): string | null {
  if (file.size === 0) return `${file.name} is empty`;
  if (file.size > MAX_ATTACHMENT_BYTES) {
    return `${file.name} is ${formatFileSize(file.size)} — the limit is ${formatFileSize(MAX_ATTACHMENT_BYTES)}`;
  }
  if (held >= MAX_ATTACHMENTS_PER_MESSAGE) return `You can attach up to ${MAX_ATTACHMENTS_PER_MESSAGE} files per message`;
  return null;
}

export function attachmentKind(mediaType: string): AttachmentKind {
  if (mediaType.startsWith("image/")) return "image";
  if (mediaType === "application/pdf") return "document";
  return "file";
}
