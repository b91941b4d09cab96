/*
 * Supplies the design kit's CSS as a constant built into the program, so serving it needs no file
 * on disk. Colours and fonts are read from --bw-* custom properties, which the embedding page's
 * theme can define; most have a light-theme fallback for when they are not set.
 */
#include "artifacts/kit_stylesheet.h"

namespace orvia::gateway::artifacts {

// The view points at a string literal, which lives as long as the program, so callers may keep it
// without copying.
std::string_view kit_stylesheet() {
  // Everything up to the closing delimiter is sent to browsers as it stands, CSS comments
  // included. The dark rule changes only color-scheme, so dark colours have to come from the
  // variables. The notice colours have no fallback: without their variables the background is
  // transparent and the text colour is inherited.
  return R"css(:root {
  color-scheme: light;
  font-family: var(--bw-font-body, system-ui, sans-serif);
  color: var(--bw-text-default, #1f2328);
  background: var(--bw-surface-page, #ffffff);
}
:root[data-theme="dark"] { color-scheme: dark; }
body { margin: 0; padding: 16px; line-height: 1.5; }
h1, h2, h3 { color: var(--bw-text-strong, #0d1117); line-height: 1.25; margin: 0 0 12px; }
a { color: var(--bw-text-link, #0969da); }
code, pre { font-family: var(--bw-font-mono, ui-monospace, monospace); color: var(--bw-text-code, inherit);
  background: var(--bw-surface-code, #f6f8fa); border-radius: 4px; }
pre { padding: 12px; overflow: auto; }
button, input, select, textarea { font: inherit; color: inherit; }
button { padding: 6px 12px; border-radius: 8px; border: 1px solid var(--bw-border-strong, #8c959f);
  background: var(--bw-surface-card, #ffffff); cursor: pointer; }
button:focus-visible, input:focus-visible, select:focus-visible, textarea:focus-visible {
  outline: 2px solid var(--bw-focus-ring, #0969da); outline-offset: 2px; }
button.primary { background: var(--bw-surface-brand-solid, #0969da); color: var(--bw-text-on-brand, #ffffff);
  border-color: transparent; }
input, select, textarea { padding: 6px 8px; border-radius: 8px; border: 1px solid var(--bw-border-subtle, #d0d7de);
  background: var(--bw-surface-card, #ffffff); }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: 8px; border-bottom: 1px solid var(--bw-border-subtle, #d0d7de); }
th { color: var(--bw-text-muted, #59636e); font-weight: 600; }
.card { background: var(--bw-surface-card, #ffffff); border: 1px solid var(--bw-border-subtle, #d0d7de);
  border-radius: 12px; padding: 16px; box-shadow: var(--bw-shadow-card, none); }
.muted { color: var(--bw-text-muted, #59636e); }
.notice-info { background: var(--bw-surface-info); color: var(--bw-text-info); }
.notice-success { background: var(--bw-surface-success); color: var(--bw-text-success); }
.notice-warning { background: var(--bw-surface-warning); color: var(--bw-text-warning);
  border: 1px solid var(--bw-border-warning); }
.notice-error { background: var(--bw-surface-error); color: var(--bw-text-error); }
.notice-info, .notice-success, .notice-warning, .notice-error { padding: 8px 12px; border-radius: 8px; }
)css";
}

}  // namespace orvia::gateway::artifacts
