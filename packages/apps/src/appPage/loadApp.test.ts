import { GatewayAuthError, GatewayRequestError } from "@orvia-studio/sdk";
import { describe, expect, it, vi } from "vitest";
import type { AccessPreview, AppSource } from "../client/appSource";
import { detailFixture } from "../testing/appFixture";
import { loadApp } from "./loadApp";

const ID = "5e0c2a47-8b1d-4f93-a6e2-7d4c1b9f3a20";
const SOURCE: AppSource = { version: 2, cdnBase: "https://cdn.example/apps/x/v2/", entryPath: "index.html", files: null };
const PREVIEW: AccessPreview = { name: "Ledger", description: "", ownerName: "Dana", requested: false };
const noAccess = () => new GatewayRequestError("not found or no access", 404, undefined);

type Answer<T> = T | Error;
const answer = <T,>(value: Answer<T>) => (value instanceof Error ? Promise.reject(value) : Promise.resolve(value));

function reads(detail: Answer<ReturnType<typeof detailFixture>>, source: Answer<AppSource>, preview: Answer<AccessPreview> = PREVIEW) {
  return {
    get: vi.fn(() => answer(detail)),
    source: vi.fn(() => answer(source)),
    accessPreview: vi.fn(() => answer(preview)),
  };
}

describe("loading an app", () => {
  const artifact = detailFixture({ latestVersion: 2 });
  it.each<[string, ReturnType<typeof reads>, unknown]>([
    ["detail and source give ready", reads(artifact, SOURCE), { kind: "ready", detail: artifact, source: SOURCE }],
    ["no version ever saved is unfinished whatever the source says", reads(detailFixture({ latestVersion: 0 }), SOURCE), { kind: "unfinished" }],
    ["unfinished even when the source read fails", reads(detailFixture({ latestVersion: 0 }), new Error("boom")), { kind: "unfinished" }],
    ["a failed source read fails the load", reads(artifact, new Error("boom")), { kind: "error" }],
    ["a platform app in the table goes to its route", reads(detailFixture({ tier: "mife", name: "Team Pulse" }), new Error("no files")), { kind: "redirect", route: "/apps/team-pulse" }],
    ["an unknown platform app is not found", reads(detailFixture({ tier: "mife", name: "Team Pulse 2" }), SOURCE), { kind: "notfound" }],
    ["unauthorized on the detail", reads(new GatewayAuthError(), SOURCE), { kind: "auth" }],
    ["unauthorized on the source", reads(artifact, new GatewayAuthError()), { kind: "auth" }],
    ["no access with a working preview", reads(noAccess(), noAccess()), { kind: "noaccess", preview: PREVIEW }],
    ["no access with a failing preview", reads(noAccess(), noAccess(), new Error("nope")), { kind: "notfound" }],
    ["any other message is an error", reads(new GatewayRequestError("Not found or no access.", 404, undefined), SOURCE), { kind: "error" }],
    ["a server failure is an error", reads(new GatewayRequestError("gateway error: 500", 500, undefined), SOURCE), { kind: "error" }],
  ])("%s", async (_, client, outcome) => {
    await expect(loadApp(client, ID)).resolves.toMatchObject(outcome as object);
  });

  it("starts both reads at once and asks for the preview only after a no-access answer", async () => {
    let refuse!: (error: Error) => void;
    const client = reads(artifact, SOURCE);
    client.get.mockImplementation(() => new Promise((_, reject) => (refuse = reject)));
    const loading = loadApp(client, ID);
    expect(client.get).toHaveBeenCalledWith(ID);
    expect(client.source).toHaveBeenCalledWith(ID);
    expect(client.accessPreview).not.toHaveBeenCalled();
    refuse(noAccess());
    await loading;
    expect(client.accessPreview).toHaveBeenCalledWith(ID);
  });
});
