import type { UIMessage } from "ai";
import { useRef, type MouseEvent } from "react";
import type { MessageStatus } from "../transcript/messageStatus";
import { ToolCallCard } from "../transcript/ToolCallCard";
import type { ToolPart } from "../transcript/toolParts";
import { useDocumentPanel, type PreviewSource } from "../view/documentPanel";
import { formatDocumentSize, readDocumentResult, type DocumentResult } from "./documentResult";
import { useDocumentDownload } from "./useDocumentDownload";
import { ErrorNote } from "./ErrorNote";

export interface DocumentCardProps {
  message: UIMessage;
  part: ToolPart;
  status: MessageStatus;
}

const isPlainClick = (event: MouseEvent) =>
  event.button === 0 && !event.defaultPrevented && !event.metaKey && !event.ctrlKey && !event.shiftKey && !event.altKey;

/** A document the assistant made or linked: its name, format and size, and a download of a fresh link. */
export function DocumentCard({ message, part, status }: DocumentCardProps) {
  const document = part.state === "output-available" ? readDocumentResult(part.output) : null;
  if (!document) return <ToolCallCard message={message} part={part} status={status} />;
  return <DocumentSummary document={document} source={previewSource(document, part.input)} />;
}

/** What the panel can show of a document: its Markdown (the call's own text) or its table. */
export function previewSource(document: DocumentResult, input: unknown): PreviewSource | null {
  const content = (input as { content?: unknown } | undefined)?.content;
  if (document.format === "md" && typeof content === "string" && content.trim() !== "") {
    return { kind: "markdown", text: content };
  }
  if ((document.format === "csv" || document.format === "xlsx") && document.preview) return { kind: "table" };
  if (document.format === "pdf") return { kind: "pdf" };
  return null;
}

function DocumentSummary({ document, source }: { document: DocumentResult; source: PreviewSource | null }) {
  const props = document;
  const panel = useDocumentPanel();
  const toggle = useRef<HTMLButtonElement>(null);
  const previewing = panel.current?.document.documentId === document.documentId;
  const { busy, note, download } = useDocumentDownload(document.documentId);
  const size = formatDocumentSize(props.bytes);

  return (
    <div className="ochat-widget ochat-document">
      <p className="ochat-widget-title">{props.filename}</p>
      <p className="ochat-widget-note">{[props.format.toUpperCase(), size].filter(Boolean).join(" · ")}</p>
      {props.deduped ? (
        <p className="ochat-widget-note">Already stored, so this is the existing file under its original name.</p>
      ) : null}
      <div className="ochat-widget-actions">
        {source ? (
          <button
            ref={toggle}
            type="button"
            aria-expanded={previewing}
            onClick={() => (previewing ? panel.close() : panel.open({ document, source, toggle: toggle.current }))}
          >
            {previewing ? "Hide preview" : "Preview"}
          </button>
        ) : null}
        <a
          href={props.downloadUrl}
          target="_blank"
          rel="noopener noreferrer"
          aria-busy={busy || undefined}
          onClick={(event) => {
            if (!isPlainClick(event)) return;
            event.preventDefault();
            void download();
          }}
        >
          {busy ? "Preparing…" : "Download"}
        </a>
      </div>
      <ErrorNote text={note} />
    </div>
  );
}
