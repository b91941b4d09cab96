import type { HostContext } from "./frameBridge";

// The design tokens a frame may read from the host: colours, shadows and fonts, never layout.
export const FRAME_TOKENS = [
  "--bw-surface-page",
  "--bw-surface-card",
  "--bw-surface-elevated",
  "--bw-surface-inverse",
  "--bw-surface-icon-chip",
  "--bw-surface-brand-subtle",
  "--bw-surface-subtle",
  "--bw-surface-code",
  "--bw-surface-info",
  "--bw-surface-success",
  "--bw-surface-warning",
  "--bw-surface-error",
  "--bw-text-strong",
  "--bw-text-default",
  "--bw-text-muted",
  "--bw-text-on-brand",
  "--bw-text-link",
  "--bw-text-code",
  "--bw-text-info",
  "--bw-text-success",
  "--bw-text-warning",
  "--bw-text-error",
  "--bw-border-subtle",
  "--bw-border-strong",
  "--bw-border-warning",
  "--bw-border-accent",
  "--bw-surface-brand-solid",
  "--bw-focus-ring",
  "--bw-shadow-card",
  "--bw-shadow-elevated",
  "--bw-font-body",
  "--bw-font-mono",
  "--bw-status-connected",
  "--bw-status-limited",
  "--bw-status-warning",
  "--bw-status-not-connected",
  "--bw-status-unconfigured",
] as const;

export function readHostContext(root: HTMLElement, appName: string): HostContext {
  const view = root.ownerDocument.defaultView;
  const computed = view?.getComputedStyle(root);
  const tokens: Record<string, string> = {};
  for (const name of FRAME_TOKENS) tokens[name] = computed?.getPropertyValue(name).trim() ?? "";
  return {
    theme: root.dataset.theme === "dark" ? "dark" : "light",
    tokens,
    locale: view?.navigator.language ?? "",
    appName,
  };
}
