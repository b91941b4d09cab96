import type { UIMessage } from "ai";
import { useState } from "react";
import type { MessageStatus } from "../transcript/messageStatus";
import { toolCallFact } from "../transcript/toolCallFacts";
import { ToolCallCard } from "../transcript/ToolCallCard";
import type { ToolPart } from "../transcript/toolParts";
import { useWidgetActions } from "../view/widgetActions";
import { INSTRUCTION_LINES, changeRows, fieldLabel, readDraftChange, type ChangeRow } from "./agentDraft";
import { useMounted } from "./useMounted";

export interface AgentDraftCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
}

const OUTCOME_TEXT = {
  undone: "Undone",
  stale: "Changed again since, undo from the form.",
  failed: "Could not undo. Try again.",
} as const;

/** What `update_agent_draft` changed, field by field, with Undo and "See in form" where the host offers them. */
export function AgentDraftCard({ message, part, status }: AgentDraftCardProps) {
  const fact = toolCallFact(part, status);
  if (fact === "running" && part.state !== "output-available") {
    const fields = Object.keys((part.input ?? {}) as Record<string, unknown>);
    const labels = [...new Set(fields.map(fieldLabel))];
    return (
      <div className="ochat-widget ochat-agent-draft" role="status">
        <p className="ochat-widget-title">Writing the draft…</p>
        {labels.length > 0 ? <p className="ochat-widget-note">{labels.join(", ")}</p> : null}
      </div>
    );
  }
  const change = fact === "complete" ? readDraftChange(part.output) : null;
  if (!change) return <ToolCallCard message={message} part={part} status={status} />;
  return <DraftChange toolCallId={part.toolCallId} change={change} />;
}

function DraftChange({ toolCallId, change }: { toolCallId: string; change: NonNullable<ReturnType<typeof readDraftChange>> }) {
  const host = useWidgetActions().agentHost();
  const mounted = useMounted();
  const rows = changeRows(change, host.format);
  const [outcome, setOutcome] = useState<keyof typeof OUTCOME_TEXT | null>(() => host.outcomes.get(toolCallId) ?? null);
  const [undoing, setUndoing] = useState(false);
  const { undo, reveal } = host;
  const canUndo = undo !== null && rows.length > 0 && change.omitted.length === 0 && outcome !== "undone" && outcome !== "stale";
  const onUndo = async () => {
    if (!undo) return;
    setUndoing(true);
    let result: keyof typeof OUTCOME_TEXT;
    try {
      result = await undo({ before: change.before, after: change.after });
    } catch {
      result = "failed";
    }
    if (result !== "failed") host.outcomes.set(toolCallId, result);
    if (!mounted.current) return;
    setUndoing(false);
    setOutcome(result);
  };
  const count = rows.length;
  return (
    <div className="ochat-widget ochat-agent-draft">
      <p className="ochat-widget-title">
        {count === 0 ? "No changes to the draft" : `Updated the draft · ${count} ${count === 1 ? "change" : "changes"}`}
      </p>
      {rows.map((row) => (
        <ChangeRowView key={row.label} row={row} />
      ))}
      {change.warnings.length > 0 ? <p className="ochat-widget-note">{change.warnings.join(" ")}</p> : null}
      {outcome ? (
        <p className={outcome === "failed" ? "ochat-widget-error" : "ochat-widget-note"} role="status">
          {OUTCOME_TEXT[outcome]}
        </p>
      ) : null}
      <div className="ochat-widget-actions">
        {canUndo ? (
          <button type="button" disabled={undoing} onClick={() => void onUndo()}>
            {undoing ? "Undoing…" : "Undo"}
          </button>
        ) : null}
        {reveal && change.changed[0] !== undefined ? (
          <button type="button" onClick={() => reveal(change.changed[0]!)}>
            See in form
          </button>
        ) : null}
      </div>
    </div>
  );
}

function ChangeRowView({ row }: { row: ChangeRow }) {
  const [expanded, setExpanded] = useState(false);
  let body;
  if (row.kind === "instructions") {
    const shown = expanded ? row.lines : row.lines.slice(0, INSTRUCTION_LINES);
    body = (
      <>
        <pre className="ochat-agent-draft-instructions">{shown.join("\n")}</pre>
        {row.hidden > 0 && !expanded ? (
          <button type="button" onClick={() => setExpanded(true)}>
            Show all
          </button>
        ) : null}
      </>
    );
  } else if (row.kind === "list") {
    body = row.whole !== null ? (
      <span>{row.whole}</span>
    ) : (
      <>
        {row.added.length > 0 ? <span>Added {row.added.join(", ")}</span> : null}
        {row.removed.length > 0 ? <span>Removed {row.removed.join(", ")}</span> : null}
      </>
    );
  } else {
    body = <span>{row.text}</span>;
  }
  return (
    <div className="ochat-agent-draft-row">
      <span className="ochat-widget-eyebrow">{row.label}</span>
      {body}
    </div>
  );
}
