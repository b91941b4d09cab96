import { describe, expect, it } from "vitest";
import type { AppManifest } from "../client/appSummary";
import { consentItems, decideAccess } from "./accessDecision";

const manifest = (tools: string[], llm = false, dataAdmins: "editors" | null = null): AppManifest => ({ tools, llm, dataAdmins });

describe("access decision", () => {
  it.each([
    ["no manifest", null, []],
    ["a manifest asking for nothing", manifest([]), ["jira_get_issue"]],
    ["editors' data alone asks for nothing callable", manifest([], false, "editors"), []],
  ])("%s gives none", (_, app, grants) => {
    expect(decideAccess(app, grants)).toEqual({ kind: "none" });
  });

  it.each([
    ["nothing granted", manifest(["a_x", "b_y"], true, "editors"), [], "needed", [], false, ["a_x", "b_y", "llm:complete", "data:editors"]],
    ["everything granted", manifest(["a_x"], true, "editors"), ["a_x", "llm:complete", "data:editors"], "granted", ["a_x"], true, []],
    ["part granted, grants outside the manifest ignored", manifest(["a_x", "b_y"]), ["b_y", "c_z", "llm:complete"], "needed", ["b_y"], false, ["a_x"]],
    ["the model grant counts only when the app asks for it", manifest(["a_x"]), ["a_x", "llm:complete"], "granted", ["a_x"], false, []],
  ])("%s", (_, app, grants, kind, grantedTools, modelGranted, items) => {
    const decision = decideAccess(app, grants);
    expect(decision).toMatchObject({ kind, grantedTools, modelGranted });
    expect(decision.kind === "none" ? null : consentItems(decision.missing)).toEqual(items);
  });
});
