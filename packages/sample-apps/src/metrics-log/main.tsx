import { defineHostedApp } from "../hosting/defineHostedApp";
import { MetricsLog } from "./MetricsLog";

export const { bootstrap, mount, unmount } = defineHostedApp({
  id: "metrics-log",
  styles: `
.ml-field { display: flex; flex-direction: column; gap: var(--bw-space-1, 4px); font-size: 13px;
  color: var(--bw-text-muted, #8a8276); }
.ml-date { font: inherit; font-size: 1rem; color: var(--bw-text, #1f1d1a); min-height: 34px; box-sizing: border-box; padding: 6px 8px; border: 1px solid var(--bw-border-strong, rgba(0,0,0,.16));
  border-radius: var(--bw-radius-md, 8px); }
.ml-chart { display: flex; align-items: flex-end; gap: var(--bw-space-2, 8px); height: 160px; margin: 0; padding: 0;
  list-style: none; }
.ml-bar { display: flex; flex-direction: column; justify-content: flex-end; align-items: center; gap: var(--bw-space-1, 4px);
  width: 36px; height: 100%; }
.ml-bar__fill { width: 100%; min-height: 2px; border-radius: var(--bw-radius-sm, 4px) var(--bw-radius-sm, 4px) 0 0;
  background: var(--bw-brand-500, #3f6b5c); }
.ml-bar__label { font-size: 0.7rem; white-space: nowrap; color: var(--bw-text-muted, #6b665f); }
`,
  View: MetricsLog,
});
