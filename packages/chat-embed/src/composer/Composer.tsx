import { ComposerPrimitive, useAui, useAuiState } from "@assistant-ui/react";
import { flushTapSync } from "@assistant-ui/tap";
import type { FileUIPart } from "ai";
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  type ChangeEvent,
  type ClipboardEvent,
  type KeyboardEvent,
} from "react";
import type { SkillSummary } from "../client";
import { useChatUi } from "../view/chatUiContext";
import { ApprovalPicker } from "./ApprovalPicker";
import { AttachmentTray } from "./AttachmentTray";
import { claimAddressPrefill } from "./addressPrefill";
import type { PendingAttachment } from "./attachmentOutbox";
import { ACCEPTED_ATTACHMENT_TYPES } from "./attachmentRules";
import { useRegisterComposerDraft, type ComposerDraft } from "./composerDraft";
import { composerPlaceholder, type ComposerVariant } from "./composerPlaceholder";
import { Icon } from "./icons";
import { ModelPicker } from "./ModelPicker";
import { SLASH_LIST_ID, SlashMenu, slashOptionId } from "./SlashMenu";
import { containsSkillToken, insertSkill } from "./slashMenu";
import { useAttachmentUploads, type ComposerAttachments } from "./useAttachmentUploads";
import { useSlashMenu } from "./useSlashMenu";

export interface ComposerProps {
  running: boolean;
  /** "empty" in a thread without messages, "dock" under the transcript; picks the default placeholder. */
  variant?: ComposerVariant;
  placeholder?: string | undefined;
  followUpPlaceholder?: string | undefined;
  /** Appends the user message (the view's `chat.sendMessage({ text, files })`). Stopping goes through the runtime. */
  send(text: string, files: FileUIPart[]): void;
  /** Where files go; null disables attaching. */
  attachments: ComposerAttachments | null;
  /** Called as text is written: what the answer needs can load while the person types. */
  onDraft?: () => void;
}

const ACCEPT = ACCEPTED_ATTACHMENT_TYPES.join(",");

const filePart = (attachment: PendingAttachment): FileUIPart => ({
  type: "file",
  url: `/chat/attachments/${encodeURIComponent(attachment.id)}`,
  mediaType: attachment.mediaType,
  filename: attachment.name,
});

/** IME composition: Enter confirms the candidate, it must not send. */
const isComposing = (event: KeyboardEvent) => event.nativeEvent.isComposing || event.keyCode === 229;

/**
 * The message field and its bar. The text lives in the assistant-ui composer of the surrounding runtime;
 * sending is ours (files come from the outbox, and a message may be files alone), stopping is the runtime's.
 * It renders again only when its props or what it reads change, not with each streamed frame of the view.
 */
export const Composer = memo(function Composer(props: ComposerProps) {
  const { running, send, attachments } = props;
  const settings = useChatUi();
  const aui = useAui();
  const text = useAuiState((state) => state.composer.text);
  // Applied at once, as the field's own typing is, so the next key lands in the new text.
  const setText = useCallback((next: string) => flushTapSync(() => aui.composer().setText(next)), [aui]);
  const stop = () => aui.composer().cancel();
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const fileInputRef = useRef<HTMLInputElement>(null);
  const pendingCaret = useRef<number | null>(null);
  const slash = useSlashMenu(settings ? settings.skills : null);
  const uploads = useAttachmentUploads(attachments);

  useEffect(() => {
    const prefill = claimAddressPrefill(aui.composer().getState().text === "");
    if (prefill !== null) setText(prefill);
  }, [aui, setText]);

  useLayoutEffect(() => {
    const input = inputRef.current;
    if (input && pendingCaret.current !== null) {
      input.setSelectionRange(pendingCaret.current, pendingCaret.current);
      pendingCaret.current = null;
    }
  }, [text]);

  // The empty state's cards call in from outside this render: they read the latest props through here.
  const latest = useRef({ send, pending: uploads.pending });
  useLayoutEffect(() => {
    latest.current = { send, pending: uploads.pending };
  });
  const draft = useMemo<ComposerDraft>(
    () => ({
      setText(next) {
        setText(next);
        pendingCaret.current = next.length;
        inputRef.current?.focus();
      },
      submit(message) {
        latest.current.send(message, latest.current.pending.map(filePart));
        setText("");
      },
    }),
    [setText],
  );
  useRegisterComposerDraft(draft);

  const canSend = !running && (text.trim() !== "" || uploads.pending.length > 0);
  const submit = () => {
    if (!canSend) return;
    send(text, uploads.pending.map(filePart));
    setText("");
    slash.close();
  };

  const pickSkill = (skill: SkillSummary) => {
    if (!settings || !slash.query) return;
    const caret = slash.query.start + 1 + slash.query.query.length;
    const next = insertSkill(text, caret, slash.query, skill.name);
    settings.setSelectedSkillName(skill.name);
    setText(next.text);
    pendingCaret.current = next.caret;
    slash.close();
  };

  // The field's own change handler writes the text into the composer after this one.
  const onChange = (event: ChangeEvent<HTMLTextAreaElement>) => {
    const value = event.target.value;
    if (value !== "") props.onDraft?.();
    slash.update(value, event.target.selectionStart);
    if (settings?.selectedSkillName && !containsSkillToken(value, settings.selectedSkillName)) {
      settings.setSelectedSkillName(null);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (slash.open) {
      const picks = (event.key === "Enter" || event.key === "Tab") && !event.shiftKey && !isComposing(event);
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        slash.move(event.key === "ArrowDown" ? 1 : -1);
        return;
      }
      if (picks) {
        event.preventDefault();
        const skill = slash.matches[slash.active];
        if (skill) pickSkill(skill);
        return;
      }
      if (event.key === "Escape") {
        event.preventDefault();
        slash.close();
        return;
      }
    }
    if (event.key === "Enter" && !event.shiftKey && !isComposing(event)) {
      event.preventDefault();
      submit();
    } else if (event.key === "Escape" && running) {
      event.preventDefault();
      stop();
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const files = Array.from(event.clipboardData.files);
    if (files.length === 0 || !attachments) return;
    event.preventDefault();
    uploads.addFiles(files);
  };

  const placeholder = composerPlaceholder({
    running,
    variant: props.variant,
    placeholder: props.placeholder,
    followUpPlaceholder: props.followUpPlaceholder,
  });

  return (
    <div className={`ochat-composer ochat-composer--${props.variant ?? "bare"}`}>
      {slash.open ? (
        <SlashMenu skills={slash.matches} active={slash.active} onHighlight={slash.highlight} onPick={pickSkill} />
      ) : null}
      <AttachmentTray
        error={uploads.error}
        onDismissError={uploads.dismissError}
        pending={uploads.pending}
        uploading={uploads.uploading}
        onRemove={uploads.remove}
      />
      <ComposerPrimitive.Input
        ref={inputRef}
        className="ochat-composer__input"
        rows={1}
        autoFocus
        submitMode="none"
        cancelOnEscape={false}
        addAttachmentOnPaste={false}
        placeholder={placeholder}
        aria-autocomplete={settings ? "list" : undefined}
        aria-controls={slash.open ? SLASH_LIST_ID : undefined}
        aria-activedescendant={slash.open ? slashOptionId(slash.active) : undefined}
        onChange={onChange}
        onSelect={(event) => slash.update(event.currentTarget.value, event.currentTarget.selectionStart)}
        onBlur={slash.close}
        onKeyDown={onKeyDown}
        onPaste={onPaste}
      />
      <div className="ochat-composer__bar">
        <button
          type="button"
          className="ochat-composer__attach"
          aria-label="Attach files"
          title="Attach files"
          disabled={!attachments}
          onClick={() => fileInputRef.current?.click()}
        >
          <Icon name="attach" />
        </button>
        <input
          ref={fileInputRef}
          type="file"
          multiple
          hidden
          accept={ACCEPT}
          tabIndex={-1}
          onChange={(event) => {
            uploads.addFiles(Array.from(event.target.files ?? []));
            event.target.value = "";
          }}
        />
        <ModelPicker />
        <ApprovalPicker />
        <span className="ochat-composer__spacer" />
        {running ? (
          <ComposerPrimitive.Cancel className="ochat-send ochat-send--stop" aria-label="Stop" title="Stop">
            <Icon name="stop" />
          </ComposerPrimitive.Cancel>
        ) : (
          <button
            type="button"
            className="ochat-send"
            aria-label="Send"
            title="Send"
            disabled={!canSend}
            onClick={submit}
          >
            <Icon name="send" />
          </button>
        )}
      </div>
    </div>
  );
});
