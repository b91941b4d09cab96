import { readAppDetail, readAppSummary, type AppDetail, type AppSummary } from "../client/appSummary";

/** A summary as the gateway would send it, with the fields a case names changed. */
export function appFixture(fields: Record<string, unknown> = {}): AppSummary {
  const app = readAppSummary({
    appId: "3b1f0d6e-9a7c-4e21-8f3a-2c5d7e9b1a01",
    name: "Quarter Close",
    description: "",
    ownerOid: "owner",
    visibility: "private",
    tier: "artifact",
    latestVersion: 1,
    updatedAt: "2026-12-01T09:00:00.000Z",
    createdAt: "2026-11-01T09:00:00.000Z",
    viewCount: 0,
    ...fields,
  });
  if (!app) throw new Error("fixture without an id");
  return app;
}

/** A detail as the gateway would send it: `app` fields join the fixture's, the rest sit beside it. */
export function detailFixture(app: Record<string, unknown> = {}, rest: Record<string, unknown> = {}): AppDetail {
  const detail = readAppDetail({ app: { ...appFixture(), ...app }, callerRole: "owner", members: [], ...rest });
  if (!detail) throw new Error("fixture without an id");
  return detail;
}
