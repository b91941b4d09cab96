import { useState } from "react";
import { useMediaOrigins } from "../transcript/AssistantMessage";
import { ChatMarkdown } from "../transcript/ChatMarkdown";
import type { OpenDocument } from "../view/documentPanel";
import { useMessageResources } from "../view/messageResources";
import type { TablePreview } from "./documentResult";
import { ExpandedPreview } from "./ExpandedPreview";
import { PdfPreview } from "./PdfPreview";
import { cellText, gridCaption, neutralisedNote, tabAfterKey, truncationNote } from "./tablePreview";

export interface DocumentPreviewPanelProps {
  open: OpenDocument;
  onClose(): void;
}

/** The preview beside the transcript: a document's Markdown or its table, as text only. */
export function DocumentPreviewPanel({ open, onClose }: DocumentPreviewPanelProps) {
  const { filename, preview } = open.document;
  const [expanded, setExpanded] = useState(false);
  const body =
    open.source.kind === "markdown" ? (
      <MarkdownPreview filename={filename} text={open.source.text} />
    ) : open.source.kind === "pdf" ? (
      <PdfPreview key={open.document.documentId} document={open.document} />
    ) : preview ? (
      <TablePreviewBody filename={filename} preview={preview} />
    ) : null;
  return (
    <aside
      className="ochat-document-panel"
      aria-label={`Preview of ${filename}`}
      onKeyDown={(event) => {
        // The expanded view closes itself first; its keys reach here through the portal.
        if (event.key !== "Escape" || expanded) return;
        event.stopPropagation();
        onClose();
      }}
    >
      <header className="ochat-document-panel-head">
        <span className="ochat-widget-title">{filename}</span>
        <span className="ochat-widget-actions">
          <button type="button" aria-label="Expand preview" onClick={() => setExpanded(true)}>
            ⤢
          </button>
          <button type="button" aria-label="Close preview" onClick={onClose}>
            ✕
          </button>
        </span>
      </header>
      {expanded ? (
        <ExpandedPreview filename={filename} onClose={() => setExpanded(false)}>
          {body}
        </ExpandedPreview>
      ) : (
        body
      )}
    </aside>
  );
}

function MarkdownPreview({ filename, text }: { filename: string; text: string }) {
  const { openExternal } = useMessageResources();
  const mediaOrigins = useMediaOrigins();
  return (
    <div className="ochat-document-panel-body" role="region" aria-label={`${filename} preview`} tabIndex={0}>
      <ChatMarkdown text={text} mediaOrigins={mediaOrigins} openExternal={openExternal} />
    </div>
  );
}

function TablePreviewBody({ filename, preview }: { filename: string; preview: TablePreview }) {
  const [selected, setSelected] = useState(0);
  const sheet = preview.sheets[selected] ?? preview.sheets[0]!;
  const several = preview.sheets.length > 1;
  const truncated = truncationNote(sheet);
  const neutralised = neutralisedNote(preview.neutralisedCount);
  const focusTab = (index: number, list: HTMLElement | null) =>
    list?.querySelectorAll<HTMLElement>('[role="tab"]')[index]?.focus();
  return (
    <div className="ochat-document-panel-body">
      {several ? (
        <div
          role="tablist"
          aria-label="Sheets"
          onKeyDown={(event) => {
            const next = tabAfterKey(event.key, selected, preview.sheets.length);
            if (next === null) return;
            event.preventDefault();
            setSelected(next);
            focusTab(next, event.currentTarget);
          }}
        >
          {preview.sheets.map((item, index) => (
            <button
              key={`${index}-${item.name}`}
              type="button"
              role="tab"
              aria-selected={index === selected}
              tabIndex={index === selected ? 0 : -1}
              onClick={() => setSelected(index)}
            >
              {item.name}
            </button>
          ))}
        </div>
      ) : null}
      {sheet.rows.length === 0 ? (
        <>
          <p>No rows to show.</p>
          <p className="ochat-widget-note">This file has column headers but no data rows.</p>
        </>
      ) : (
        <div className="ochat-document-grid" role={several ? "tabpanel" : undefined} tabIndex={0}>
          <table>
            <caption>{gridCaption(filename, sheet, several)}</caption>
            <thead>
              <tr>
                {sheet.columns.map((column, index) => (
                  <th key={index} scope="col">
                    {column}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {sheet.rows.map((row, rowIndex) => (
                <tr key={rowIndex}>
                  {row.map((cell, cellIndex) => (
                    <td key={cellIndex}>{cellText(cell)}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {truncated ? <p className="ochat-widget-note">{truncated}</p> : null}
      {neutralised ? <p className="ochat-widget-note">{neutralised}</p> : null}
    </div>
  );
}
