import { defineHostedApp } from "../hosting/defineHostedApp";
import { SnippetShelf } from "./SnippetShelf";

export const { bootstrap, mount, unmount } = defineHostedApp({
  id: "snippets",
  styles: `
.sn-form, .sn-field, .sn-body { display: flex; flex-direction: column; gap: var(--bw-space-2, 8px); }
.sn-form { align-items: flex-start; }
.sn-field { gap: var(--bw-space-1, 4px); font-size: 13px; color: var(--bw-text-muted, #8a8276); }
.sn-body { flex: 1; min-width: 0; }
.sn-explanation { margin: 0; color: var(--bw-text-muted, #6b665f); }
.sn-code-input, .sn-code { font-family: var(--bw-font-mono, ui-monospace, monospace); font-size: 0.85rem; }
.sn-code-input { color: var(--bw-text, #1f1d1a); min-width: 320px; box-sizing: border-box; padding: var(--bw-space-2, 8px);
  border: 1px solid var(--bw-border-strong, rgba(0,0,0,.16)); border-radius: var(--bw-radius-md, 8px); }
.sn-code { margin: 0; padding: var(--bw-space-2, 8px); overflow-x: auto; border-radius: var(--bw-radius-sm, 4px);
  background: var(--bw-surface-sunken, rgba(0,0,0,.04)); }
`,
  View: SnippetShelf,
});
