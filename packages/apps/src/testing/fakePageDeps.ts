import { vi } from "vitest";
import type { AppPageDeps } from "../appPage/pageDeps";
import type { AppsClient } from "../client/appsClient";
import { fakeDeps } from "./fakeDeps";

/** The page's deps on top of the catalog's fakes: a browser build whose artifact origin answers. */
export function fakePageDeps(apps: Partial<AppsClient> = {}, page: Partial<AppPageDeps> = {}): AppPageDeps & { apps: AppsClient } {
  const unanswered = () => new Promise<never>(() => undefined);
  return {
    ...fakeDeps(apps),
    desktop: false,
    root: document.documentElement,
    probeOrigin: vi.fn(async () => true),
    attachBridge: vi.fn(() => ({ detach: vi.fn(), setAccess: vi.fn() })),
    toolProxyFor: vi.fn(() => ({ callTool: vi.fn(unanswered), complete: vi.fn(unanswered) })),
    grants: {
      getGrants: vi.fn(unanswered), addGrants: vi.fn(unanswered), revokeGrants: vi.fn(unanswered), saveGrants: vi.fn(unanswered),
      listGatewayTools: vi.fn(unanswered),
    },
    ...page,
  };
}
