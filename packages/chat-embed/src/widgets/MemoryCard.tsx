import type { UIMessage } from "ai";
import { useEffect, useState } from "react";
import type { MessageStatus } from "../transcript/messageStatus";
import { toolCallFact } from "../transcript/toolCallFacts";
import { ToolCallCard } from "../transcript/ToolCallCard";
import type { ToolPart } from "../transcript/toolParts";
import { useAgentMemory, usePersonalMemory } from "../view/memoryContexts";
import { useWidgetActions } from "../view/widgetActions";
import {
  MEMORY_TEXT_LIMIT,
  memoryIdempotencyKey,
  memoryProposal,
  rememberMemoryState,
  rememberedMemoryState,
  type MemoryCardState,
  type MemoryKind,
  type MemoryProposal,
} from "./memoryProposal";
import { useMounted } from "./useMounted";
import { ErrorNote } from "./ErrorNote";

export interface MemoryCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
  kind: MemoryKind;
}

/** A memory the assistant proposes, for the agent's memory or the person's own, saved only on a click. */
export function MemoryCard(props: MemoryCardProps) {
  const { message, part, status } = props;
  const fact = toolCallFact(part, status);
  if (fact !== "running" && fact !== "complete") return <ToolCallCard message={message} part={part} status={status} />;
  const proposal = memoryProposal(part);
  return proposal === null ? null : <MemoryProposalCard {...props} proposal={proposal} running={fact === "running"} />;
}

interface Saver {
  heading: string;
  savedText: string;
  failureText: string;
  /** Null when the card may only show the proposal. */
  save: ((text: string, key: string | undefined) => Promise<void>) | null;
  readOnlyNote: string | null;
}

function useSaver(kind: MemoryKind, proposal: MemoryProposal, openThreadId: string | null): Saver | null {
  const agent = useAgentMemory();
  const personal = usePersonalMemory();
  if (kind === "personal") {
    if (!personal) return null;
    const source = (proposal.state === "ready" ? proposal.sourceThreadId : undefined) ?? personal.threadId ?? openThreadId;
    return {
      heading: "Save to your memory",
      savedText: "Saved to your memory.",
      failureText: "Could not save that to your memory.",
      save: source === null ? null : (text, key) => personal.save(text, source, key),
      readOnlyNote: null,
    };
  }
  const name = agent?.agentName.trim() || "this agent";
  return {
    heading: `Save to ${name} memory`,
    savedText: `Saved to ${name} memory.`,
    failureText: "Could not save that to memory.",
    save: agent?.canSave ? (text, key) => agent.save(text, key) : null,
    readOnlyNote: agent && !agent.canSave ? "Only people who can edit this agent can save it." : null,
  };
}

function MemoryProposalCard(props: MemoryCardProps & { proposal: MemoryProposal; running: boolean }) {
  const { message, part, status, kind, proposal, running } = props;
  const actions = useWidgetActions();
  const mounted = useMounted();
  const threadId = actions.threadId();
  const saver = useSaver(kind, proposal, threadId);
  const [remembered, setRemembered] = useState<MemoryCardState | null>(() =>
    threadId === null ? null : rememberedMemoryState(kind, threadId, part.toolCallId),
  );
  const [draft, setDraft] = useState(proposal.text);
  const [edited, setEdited] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // The proposal streams in until the call has its result; the user's own edits win from then on.
  useEffect(() => {
    if (!edited) setDraft(proposal.text);
  }, [edited, proposal.text]);

  if (!saver) return null;
  const remember = (state: MemoryCardState) => {
    if (threadId !== null) rememberMemoryState(kind, threadId, part.toolCallId, state);
    setRemembered(state);
  };
  if (remembered) {
    return (
      <div className="ochat-widget ochat-widget--quiet" role="status">
        {remembered === "saved" ? saver.savedText : "Not saved to memory."}
      </div>
    );
  }

  const { save } = saver;
  const busy = running || status === "running" || actions.running();
  const canSave = save !== null && !busy && !saving && proposal.state === "ready" && draft.trim() !== "";
  const onSave = async () => {
    if (!save || !canSave) return;
    setSaving(true);
    setError(null);
    try {
      await save(draft.trim(), await memoryIdempotencyKey(message.id, part.toolCallId));
      if (mounted.current) remember("saved");
    } catch (failure) {
      if (mounted.current) setError(failure instanceof Error && failure.message ? failure.message : saver.failureText);
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

  return (
    <div className="ochat-widget ochat-memory">
      <p className="ochat-widget-eyebrow">{saver.heading}</p>
      {save === null ? (
        <>
          <p>{proposal.text || "Orvia is suggesting something…"}</p>
          {saver.readOnlyNote ? <p className="ochat-widget-note">{saver.readOnlyNote}</p> : null}
        </>
      ) : (
        <>
          <label className="ochat-question-field">
            Memory to save
            <textarea
              rows={2}
              maxLength={MEMORY_TEXT_LIMIT}
              value={draft}
              disabled={saving}
              onChange={(event) => {
                setEdited(true);
                setDraft(event.target.value);
              }}
            />
          </label>
          <ErrorNote text={error} />
          <div className="ochat-widget-actions">
            <button type="button" disabled={!canSave} onClick={() => void onSave()}>
              {saving ? "Saving…" : "Save"}
            </button>
            <button type="button" disabled={saving} onClick={() => remember("dismissed")}>
              Dismiss
            </button>
          </div>
        </>
      )}
    </div>
  );
}
