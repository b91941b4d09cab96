import type { UIMessage } from "ai";
import { useState } from "react";
import { useMediaOrigins } from "../transcript/AssistantMessage";
import { ChatMarkdown } from "../transcript/ChatMarkdown";
import type { MessageStatus } from "../transcript/messageStatus";
import { toolCallFact } from "../transcript/toolCallFacts";
import { ToolCallCard } from "../transcript/ToolCallCard";
import type { ToolPart } from "../transcript/toolParts";
import { useMessageResources } from "../view/messageResources";
import { useWidgetActions } from "../view/widgetActions";
import { readSkillDraftArgs, skillDraftBody } from "./skillDraft";
import { useMounted } from "./useMounted";

export interface SkillDraftCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
}

const CUT_OFF_NOTE = "This draft was cut off before it finished, so it can’t be saved. Ask Orvia to draft it again.";

/** A SKILL.md the assistant drafted: rendered or as text, saved to the library on a click (or handed to the host's form). */
export function SkillDraftCard({ message, part, status }: SkillDraftCardProps) {
  const fact = toolCallFact(part, status);
  const streaming = part.state === "input-streaming" && status === "running";
  const cutOff = !streaming && (part.state === "input-streaming" || status === "incomplete");
  if (!cutOff && (fact === "waiting" || fact === "rejected" || part.state === "output-error")) {
    return <ToolCallCard message={message} part={part} status={status} />;
  }
  return <SkillDraft part={part} streaming={streaming} cutOff={cutOff} />;
}

type SaveState = { kind: "idle" } | { kind: "saving" } | { kind: "saved"; updated: boolean } | { kind: "failed"; message: string };

function SkillDraft({ part, streaming, cutOff }: { part: ToolPart; streaming: boolean; cutOff: boolean }) {
  const actions = useWidgetActions();
  const { openExternal } = useMessageResources();
  const mediaOrigins = useMediaOrigins();
  const mounted = useMounted();
  const draft = readSkillDraftArgs(part.input);
  const [editing, setEditing] = useState(false);
  const [edited, setEdited] = useState<string | null>(null);
  const [save, setSave] = useState<SaveState>({ kind: "idle" });
  const content = edited ?? draft.content;
  const name = draft.name || "untitled";
  const handedOff = actions.handsOffSkillDrafts() && draft.replaces === undefined;

  const notes = [
    draft.replaces ? `Overwrites /${draft.replaces}` : null,
    cutOff ? CUT_OFF_NOTE : null,
    draft.replaces && draft.name && draft.replaces !== draft.name
      ? `Saving replaces a different skill: /${draft.replaces}, not /${draft.name}. Its current contents are lost.`
      : null,
  ].filter((note): note is string => note !== null);

  const disabled = streaming || cutOff || save.kind === "saving" || save.kind === "saved" || content.trim() === "";
  const onSave = async () => {
    setSave({ kind: "saving" });
    try {
      const saved = await actions.saveSkillDraft({
        name: draft.name,
        content,
        ...(draft.replaces ? { replaces: draft.replaces } : {}),
      });
      if (mounted.current) setSave({ kind: "saved", updated: saved.updated });
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : "Could not save this skill.";
      if (mounted.current) setSave({ kind: "failed", message });
    }
  };

  return (
    <div className="ochat-widget ochat-skill-draft">
      <p className="ochat-widget-eyebrow">
        {draft.replaces ? "Skill update" : "New skill"}
        {streaming ? " · drafting…" : ""}
      </p>
      <p className="ochat-widget-title">/{name}</p>
      {notes.map((note) => (
        <p key={note} className="ochat-widget-note">
          {note}
        </p>
      ))}
      {editing && !handedOff ? (
        <label className="ochat-question-field">
          SKILL.md
          <textarea rows={16} spellCheck={false} value={content} onChange={(event) => setEdited(event.target.value)} />
        </label>
      ) : (
        <ChatMarkdown text={skillDraftBody(content, streaming)} mediaOrigins={mediaOrigins} openExternal={openExternal} />
      )}
      {handedOff ? (
        <p className="ochat-widget-note">
          {streaming ? "Drafting… it goes into the form when it finishes." : "This draft is in the form. Review it there, then save."}
        </p>
      ) : (
        <>
          {save.kind === "saved" ? (
            <p className="ochat-widget-note" role="status">
              {`${save.updated ? "Updated" : "Saved"} /${name} — it is in your Skills library and can be invoked with “/”.`}
            </p>
          ) : null}
          {save.kind === "failed" ? (
            <p className="ochat-widget-error" role="alert">
              {save.message}
            </p>
          ) : null}
          <div className="ochat-widget-actions">
            <button type="button" onClick={() => setEditing((value) => !value)}>
              {editing ? "Rendered" : "Edit .md"}
            </button>
            <button
              type="button"
              disabled={disabled}
              {...(streaming
                ? { title: "Waiting for the full draft" }
                : cutOff
                  ? { title: "This draft was cut off before it finished" }
                  : {})}
              onClick={() => void onSave()}
            >
              {save.kind === "saving" ? "Saving…" : draft.replaces ? "Save update" : "Save skill"}
            </button>
          </div>
        </>
      )}
    </div>
  );
}
