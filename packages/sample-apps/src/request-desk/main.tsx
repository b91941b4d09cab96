import { defineHostedApp } from "../hosting/defineHostedApp";
import { RequestDesk } from "./RequestDesk";

export const { bootstrap, mount, unmount } = defineHostedApp({
  id: "request-desk",
  styles: ".rd-from { color: var(--bw-text-muted, #6b665f); }",
  View: RequestDesk,
});
