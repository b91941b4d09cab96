import { createGatewayClient, GatewayAuthError, GatewayRequestError } from "@orvia-studio/sdk";
import { describe, expect, it } from "vitest";
import { fakeFetch, json } from "../../../sdk/src/testing/fakeFetch";
import { createAppsClient, type AppsClient } from "./appsClient";

const BASE = "https://gw.example";
const ID = "5e0c2a47-8b1d-4f93-a6e2-7d4c1b9f3a20";

function setup(reply: Parameters<typeof fakeFetch>[0] = json(200, {})) {
  const fake = fakeFetch(reply);
  const gateway = createGatewayClient({ gatewayBaseUrl: BASE, auth: { getToken: () => "tok" }, appId: "studio-apps", fetchImpl: fake.fetchImpl });
  return { apps: createAppsClient(gateway), calls: fake.calls };
}

describe("apps client: app page and dock operations", () => {
  it.each<[string, (apps: AppsClient) => Promise<unknown>, string, string, unknown]>([
    ["source", (apps) => apps.source(ID), "GET", `/source`, undefined],
    ["a version with contents", (apps) => apps.source(ID, { version: 3, content: true }), "GET", `/source?version=3&content=1`, undefined],
    ["draft source", (apps) => apps.draftSource(ID), "GET", `/draft/source`, undefined],
    ["publish draft", (apps) => apps.publishDraft(ID), "POST", `/draft/publish`, {}],
    ["discard draft", (apps) => apps.discardDraft(ID), "DELETE", `/draft`, undefined],
    ["versions", (apps) => apps.versions(ID), "GET", `/versions`, undefined],
    ["restore", (apps) => apps.restore(ID, 2), "POST", `/versions`, { fromVersion: 2 }],
    ["remove", (apps) => apps.remove(ID), "DELETE", ``, undefined],
    ["access preview", (apps) => apps.accessPreview(ID), "GET", `/preview`, undefined],
    ["request access", (apps) => apps.requestAccess(ID), "POST", `/access-request`, {}],
    ["access requests", (apps) => apps.accessRequests(ID), "GET", `/access-requests`, undefined],
  ])("%s", async (_, call, method, rest, body) => {
    const { apps, calls } = setup(json(200, { app: { appId: ID } }));
    await call(apps);
    expect(calls).toHaveLength(1);
    expect(calls[0]).toMatchObject({ method, url: `${BASE}/api/apps/${ID}${rest}` });
    expect(calls[0]!.body === undefined ? undefined : JSON.parse(calls[0]!.body)).toEqual(body);
    expect(calls[0]!.headers["X-Orvia-App"]).toBe("studio-apps");
  });

  it("sends only the changed details and reads the returned app", async () => {
    const { apps, calls } = setup(json(200, { app: { appId: ID, name: "Renamed", visibility: "org" } }));
    const app = await apps.updateDetails(ID, { name: "Renamed" });
    expect(calls[0]).toMatchObject({ method: "PATCH", url: `${BASE}/api/apps/${ID}`, body: JSON.stringify({ name: "Renamed" }) });
    expect(app).toMatchObject({ appId: ID, name: "Renamed", visibility: "org" });
  });

  it("reads the draft and broken fields of the detail, only when flagged", async () => {
    const app = {
      appId: ID,
      has_draft: true,
      draft_revision: 3,
      draft_updated_by: "oid-ed",
      draft_updated_at: "2027-01-02T10:00:00Z",
      broken_for_everyone: true,
      broken_since: "2026-12-30T08:00:00Z",
      broken_file: "app.js",
      broken_line: 12,
      broken_message: "x is not defined",
    };
    const flagged = await setup(json(200, { app, callerRole: "editor" })).apps.get(ID);
    expect(flagged.draft).toEqual({ revision: 3, updatedBy: "oid-ed", updatedAt: "2027-01-02T10:00:00Z" });
    expect(flagged.broken).toEqual({ since: "2026-12-30T08:00:00Z", file: "app.js", line: 12, message: "x is not defined" });
    const plain = await setup(json(200, { app: { ...app, has_draft: false, broken_for_everyone: "yes" } })).apps.get(ID);
    expect([plain.draft, plain.broken]).toEqual([null, null]);
  });

  it("reads a source defensively: the entry defaults to index.html, files only when sent", async () => {
    const { apps } = setup(json(200, { version: 4, cdnBase: "https://cdn.example/apps/x/v4/", entryPath: "  " }));
    await expect(apps.source(ID)).resolves.toEqual({ version: 4, cdnBase: "https://cdn.example/apps/x/v4/", entryPath: "index.html", files: null });
    const withFiles = setup(
      json(200, {
        version: 1,
        cdnBase: "https://cdn.example/",
        entryPath: "app/main.html",
        files: [{ path: "app/main.html", content: "<p>", encoding: "utf8" }, { path: "logo.png", content: "iVBO", encoding: "base64" }, { path: 3 }],
      }),
    );
    await expect(withFiles.apps.source(ID, { content: true })).resolves.toMatchObject({
      entryPath: "app/main.html",
      files: [
        { path: "app/main.html", encoding: "utf8" },
        { path: "logo.png", encoding: "base64" },
      ],
    });
  });

  it("reads versions, previews and access requests, skipping rows it cannot use", async () => {
    const versions = setup(
      json(200, { versions: [{ version: 2, createdByOid: "a", createdAt: "t2" }, { version: 1, authorOid: "b", authorName: "Bo" }, { createdByOid: "c" }] }),
    );
    await expect(versions.apps.versions(ID)).resolves.toEqual([
      { version: 2, createdByOid: "a", createdByName: null, createdAt: "t2" },
      { version: 1, createdByOid: "b", createdByName: "Bo", createdAt: "" },
    ]);
    const preview = setup(json(200, { name: "Ledger", ownerName: "  Dana Ruiz ", requested: "true" }));
    await expect(preview.apps.accessPreview(ID)).resolves.toEqual({ name: "Ledger", description: "", ownerName: "  Dana Ruiz ", requested: false });
    const requests = setup(json(200, { requests: [{ oid: "p1", name: "Pat", requestedAt: "t" }, { name: "no oid" }, { oid: "p2" }] }));
    await expect(requests.apps.accessRequests(ID)).resolves.toEqual([
      { oid: "p1", name: "Pat", requestedAt: "t" },
      { oid: "p2", name: null, requestedAt: "" },
    ]);
  });

  it("raises the SDK's typed errors, keeping the gateway's own text", async () => {
    await expect(setup(json(401, {})).apps.source(ID)).rejects.toBeInstanceOf(GatewayAuthError);
    const missing = setup(json(404, { error: "not found or no access" })).apps.get(ID);
    await expect(missing).rejects.toBeInstanceOf(GatewayRequestError);
    await expect(missing).rejects.toThrow("not found or no access");
    await expect(setup().apps.draftSource("..")).rejects.toThrow();
  });
});
