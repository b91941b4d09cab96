import { defineHostedApp } from "../hosting/defineHostedApp";
import { RequestDesk } from "./RequestDesk";

export const { bootstrap, mount, unmount } = defineHostedApp({
  id: "request-desk",
  styles: `
.rd-from { color: var(--bw-text-muted, #6b665f); }
.rd-matches { display: flex; flex-wrap: wrap; gap: var(--bw-space-1, 4px); margin: 0; padding: 0; list-style: none; }
`,
  View: RequestDesk,
});
