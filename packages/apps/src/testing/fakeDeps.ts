import { vi } from "vitest";
import type { AppsClient } from "../client/appsClient";
import type { AppsDeps } from "../catalog/deps";

/** Deps whose apps client answers nothing until a test says what each call does. */
export function fakeDeps(apps: Partial<AppsClient> = {}): AppsDeps & { apps: AppsClient } {
  const unanswered = () => new Promise<never>(() => undefined);
  const client: AppsClient = {
    list: vi.fn(async () => []),
    listPinned: vi.fn(async () => []),
    setPinned: vi.fn(unanswered),
    get: vi.fn(unanswered),
    create: vi.fn(unanswered),
    createFromTemplate: vi.fn(unanswered),
    share: vi.fn(unanswered),
    signal: vi.fn(unanswered),
    clearSignal: vi.fn(unanswered),
    reportApp: vi.fn(unanswered),
    governance: vi.fn(unanswered),
    searchPeople: vi.fn(unanswered),
    lookupPerson: vi.fn(async () => null),
    source: vi.fn(unanswered),
    draftSource: vi.fn(unanswered),
    publishDraft: vi.fn(unanswered),
    discardDraft: vi.fn(unanswered),
    versions: vi.fn(unanswered),
    restore: vi.fn(unanswered),
    updateDetails: vi.fn(unanswered),
    remove: vi.fn(unanswered),
    accessPreview: vi.fn(unanswered),
    requestAccess: vi.fn(unanswered),
    accessRequests: vi.fn(unanswered),
    ...apps,
  };
  return {
    apps: client,
    navigate: vi.fn(),
    bounce: vi.fn(),
    now: () => new Date(2027, 0, 10),
    origin: "https://studio.example",
    copyText: vi.fn(async () => undefined),
  };
}
