/**
 * The composer and what sits around it. Everything reads the chat settings (`ChatUiContext`); without
 * a context there is no model picker, approval picker, skill menu or full-access banner.
 *
 * - `Composer` — `{ running, variant?: "empty" | "dock", placeholder?, followUpPlaceholder?, send(text, files),
 *   stop(), attachments: { outbox, baseUrl, getToken, fetchImpl? } | null }`. `send` receives the text and the
 *   pending attachments as file parts ("/chat/attachments/<id>"); the composer clears itself afterwards. The
 *   outbox is trimmed by the view (`outbox.remove(ids)`) once the request is accepted; the view should also
 *   call `outbox.remove(outbox.peekIds())` when it unmounts so image previews are released.
 * - `EmptyState` — `{ userName?, running, readOnly?, send, chrome?: { emptyState?, suggestions? }, composer,
 *   bubbles? }`. `composer` is the element to show (null when read-only); starter cards reach it through
 *   context, so it must be a `Composer` rendered inside. `bubbles` is the rendered bubbles scene, passed
 *   only while the full-access banner is hidden.
 * - `WaitNarrator` — `{ running, suppressed, jokes? }`, under the dock composer.
 * - `FullAccessBanner` — no props; renders only while `fullAccessBannerShown(settings)`.
 */
export { Composer, type ComposerProps } from "./Composer";
export { EmptyState, type EmptyStateProps, type EmptyStateSuggestion } from "./EmptyState";
export { WaitNarrator, type WaitNarratorProps } from "./WaitNarrator";
export { FullAccessBanner } from "./FullAccessBanner";
export { fullAccessBannerShown } from "./approvalOptions";
export type { ComposerAttachments } from "./useAttachmentUploads";
export {
  createAttachmentOutbox,
  type AttachmentOutbox,
  type PendingAttachment,
  type UploadedAttachment,
} from "./attachmentOutbox";
export { uploadAttachment, type AttachmentUploadConnection } from "./uploadAttachment";
export { ACCEPTED_ATTACHMENT_TYPES } from "./attachmentRules";
export { createJokeBag, type Joke, type JokeBag } from "./jokeBag";
