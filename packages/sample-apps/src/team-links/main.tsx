import { defineHostedApp } from "../hosting/defineHostedApp";
import { TeamLinks } from "./TeamLinks";

export const { bootstrap, mount, unmount } = defineHostedApp({
  id: "team-links",
  styles: ".tl-link { color: var(--bw-brand-600, #335a4c); font-weight: 600; overflow-wrap: anywhere; }",
  View: TeamLinks,
});
