import type { AppsClient } from "../client/appsClient";

/** What the module's screens need from outside, so tests can hand in fakes. */
export interface AppsDeps {
  apps: AppsClient;
  /** Every move between sections is a full page load. */
  navigate(path: string): void;
  /** The session-expired bounce. */
  bounce(): void;
  now(): Date;
  origin: string;
  copyText(text: string): Promise<void>;
}
