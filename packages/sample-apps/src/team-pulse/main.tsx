import { defineHostedApp } from "../hosting/defineHostedApp";
import { TeamPulse } from "./TeamPulse";

export const { bootstrap, mount, unmount } = defineHostedApp({
  id: "team-pulse",
  styles: `
.tp-scores { display: flex; gap: var(--bw-space-2, 8px); }
.tp-gauge { display: flex; flex-direction: column; gap: var(--bw-space-1, 4px); }
.tp-gauge meter { width: 100%; max-width: 320px; height: 16px; }
.tp-summary { display: flex; flex-direction: column; align-items: flex-start; gap: var(--bw-space-2, 8px); }
.tp-summary__text { margin: 0; }
`,
  View: TeamPulse,
});
