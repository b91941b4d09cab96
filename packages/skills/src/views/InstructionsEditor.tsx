import { useRef } from "react";

type Wrap = "heading" | "bold" | "italic";

const WRAPS: Record<Wrap, { label: string; placeholder: string; before: string; after: string }> = {
  heading: { label: "Heading", placeholder: "Heading", before: "## ", after: "" },
  bold: { label: "Bold", placeholder: "bold", before: "**", after: "**" },
  italic: { label: "Italic", placeholder: "italic", before: "*", after: "*" },
};

/** The selection wrapped as Markdown; a heading starts on a line of its own. */
export function wrapSelection(text: string, start: number, end: number, wrap: Wrap) {
  const { placeholder, before, after } = WRAPS[wrap];
  const selected = text.slice(start, end) || placeholder;
  const lead = wrap === "heading" && start > 0 && text[start - 1] !== "\n" ? "\n" : "";
  const inserted = lead + before + selected + after;
  const caret = start + lead.length + before.length;
  return { text: text.slice(0, start) + inserted + text.slice(end), selectStart: caret, selectEnd: caret + selected.length };
}

export function InstructionsEditor({ value, onChange }: { value: string; onChange: (next: string) => void }) {
  const area = useRef<HTMLTextAreaElement>(null);
  const apply = (wrap: Wrap) => {
    const field = area.current;
    if (!field) return;
    const next = wrapSelection(value, field.selectionStart, field.selectionEnd, wrap);
    onChange(next.text);
    requestAnimationFrame(() => {
      field.focus();
      field.setSelectionRange(next.selectStart, next.selectEnd);
    });
  };
  return (
    <div className="skl-field">
      <label htmlFor="skl-instructions">Instructions</label>
      <span className="skl-hint">Steps, rules, and what never to do</span>
      <div className="skl-toolbar">
        {(Object.keys(WRAPS) as Wrap[]).map((wrap) => (
          <button key={wrap} type="button" onClick={() => apply(wrap)}>
            {WRAPS[wrap].label}
          </button>
        ))}
      </div>
      <textarea id="skl-instructions" ref={area} rows={14} value={value} onChange={(event) => onChange(event.target.value)} />
      <span className="skl-hint">Good structure: when to use → numbered steps → what never to do → where the reference data lives.</span>
    </div>
  );
}
