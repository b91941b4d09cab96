import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { planSampleApps, publishReleases } from "./sample-apps.mjs";

let sourcesDir;

function writeApp(slug, manifest) {
  const appDir = path.join(sourcesDir, slug);
  mkdirSync(appDir, { recursive: true });
  writeFileSync(path.join(appDir, "main.tsx"), "export {};\n");
  if (manifest !== undefined) writeFileSync(path.join(appDir, "package.json"), JSON.stringify(manifest));
}

afterEach(() => rmSync(sourcesDir, { recursive: true, force: true }));

describe("sample hosted app plan", () => {
  it("builds each pinned app from its own folder and refuses what the CDN could not publish honestly", () => {
    sourcesDir = mkdtempSync(path.join(tmpdir(), "sample-apps-"));
    const roi = { roiActions: [{ name: "item_done", label: "Item done" }] };
    writeApp("notes", { version: "1.2.0", orvia: roi });
    writeApp("stale", { version: "1.0.0", orvia: roi });
    writeApp("unlisted", { version: "1.0.0" });
    writeApp("bad-action", { version: "1.0.0", orvia: { roiActions: [{ name: "Item-Done", label: "x" }] } });
    writeApp("no-manifest");

    expect(planSampleApps(sourcesDir, [{ slug: "notes", version: "1.2.0" }])).toEqual([
      {
        slug: "notes",
        version: "1.2.0",
        source: path.join(sourcesDir, "notes", "main.tsx"),
        manifest: { version: "1.2.0", orvia: roi },
      },
    ]);
    const refusals = [
      ["missing", "1.0.0", "has no source"],
      ["stale", "1.1.0", "pinned to 1.1.0 but its package.json says 1.0.0"],
      ["no-manifest", "1.0.0", "its package.json says undefined"],
      ["unlisted", "1.0.0", "orvia.roiActions must list"],
      ["bad-action", "1.0.0", "orvia.roiActions must list"],
    ];
    for (const [slug, version, message] of refusals) {
      expect(() => planSampleApps(sourcesDir, [{ slug, version }]), slug).toThrow(message);
    }
  });

  it("publishes each released version's manifest and the release list the gateway reads", () => {
    sourcesDir = mkdtempSync(path.join(tmpdir(), "sample-apps-"));
    const manifest = (version, name) => ({ version, orvia: { roiActions: [{ name, label: name }] } });
    publishReleases(sourcesDir, [
      { slug: "notes", version: "1.2.0", manifest: manifest("1.2.0", "note_filed") },
      { slug: "pulse", version: "2.0.1", manifest: manifest("2.0.1", "checkin_submitted") },
    ]);
    const read = (...parts) => JSON.parse(readFileSync(path.join(sourcesDir, "apps", ...parts), "utf8"));
    expect(read("releases.json")).toEqual({
      apps: [
        { slug: "notes", version: "1.2.0" },
        { slug: "pulse", version: "2.0.1" },
      ],
    });
    expect(read("pulse", "2.0.1", "package.json")).toEqual(manifest("2.0.1", "checkin_submitted"));
  });
});
