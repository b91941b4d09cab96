import { defineHostedApp } from "../hosting/defineHostedApp";
import { Checklist } from "./Checklist";

export const { bootstrap, mount, unmount } = defineHostedApp({
  id: "checklists",
  styles: ".cl-item--done .bw-dl-checkbox span { color: var(--bw-text-muted, #6b665f); text-decoration: line-through; }",
  View: Checklist,
});
