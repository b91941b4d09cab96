const STYLE_ID = "orvia-automations-styles";

const CSS = `
.oaut-list, .oaut-editor { padding: 24px; display: grid; gap: 16px; color: var(--bw-text, #1f1d1a); }
.oaut-list__header, .oaut-editor__toolbar, .oaut-dialog__actions { display: flex; gap: 8px; align-items: center; flex-wrap: wrap; }
.oaut-list__items, .oaut-steps { list-style: none; margin: 0; padding: 0; display: grid; gap: 8px; }
.oaut-list__item { display: grid; grid-template-columns: 1fr auto auto auto; gap: 12px; align-items: center; }
.oaut-list__name { font-weight: 600; }
.oaut-steps__step { font: inherit; text-align: left; width: 100%; padding: 8px 12px; border-radius: 8px; border: 1px solid var(--bw-border-strong, rgba(0,0,0,.16)); background: var(--bw-surface-raised, #fff); }
.oaut-steps__step[aria-pressed="true"] { outline: 2px solid var(--bw-brand-500, #3f6b5c); }
.oaut-editor__body { display: grid; gap: 16px; grid-template-columns: minmax(240px, 1fr) minmax(280px, 1.2fr); }
.oaut-dialog { position: fixed; inset: 15% auto auto 50%; transform: translateX(-50%); min-width: 360px; padding: 20px; border-radius: 12px; background: var(--bw-surface-raised, #fff); box-shadow: 0 12px 40px rgba(0,0,0,.2); display: grid; gap: 12px; z-index: 10; }
.oaut-binding { border: 1px solid var(--bw-border, rgba(0,0,0,.1)); border-radius: 8px; display: grid; gap: 6px; }
.oaut-help { font-size: 12px; opacity: .75; margin: 0; }
.oaut-view-choice { display: flex; gap: 4px; }
.oaut-canvas { height: 520px; border: 1px solid var(--bw-border, rgba(0,0,0,.1)); border-radius: 8px; }
.oaut-canvas__node { display: grid; gap: 2px; width: 220px; padding: 8px 12px; border-radius: 8px; border: 1px solid var(--bw-border-strong, rgba(0,0,0,.16)); background: var(--bw-surface-raised, #fff); font-size: 13px; }
.react-flow__node.selected .oaut-canvas__node { outline: 2px solid var(--bw-brand-500, #3f6b5c); }
.oaut-conflict, .oaut-issues { display: grid; gap: 8px; justify-items: start; }
`;

/** A module's stylesheets are not loaded by anything else: it puts its own in, once each. */
export function injectStyle(id: string, css: string): void {
  if (document.getElementById(id)) return;
  const style = document.createElement("style");
  style.id = id;
  style.textContent = css;
  document.head.append(style);
}

export function injectAutomationsStyles(): void {
  injectStyle(STYLE_ID, CSS);
}
