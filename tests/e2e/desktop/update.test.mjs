import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appBinary, launch, tempDir, until } from "./harness.mjs";
import { buildDir, cdnOrigin, startGateway } from "./local-gateway.mjs";

// The build's test update key (made by the build for the local profile).
const keyDir = process.env.ORVIA_UPDATE_KEY_DIR ?? join(buildDir, "update-key");
const feedFolder = "orvia-studio-desktop";

// A copy of the program for the update to replace, so the build output is never touched, and a
// second copy that the new release runs.
function installCopy() {
  const dir = tempDir("orvia-e2e-program-");
  const copy = { dir, program: join(dir, "orvia-studio"), previous: join(dir, "orvia-studio-previous"), marker: join(dir, "started.log") };
  for (const path of [copy.program, copy.previous]) {
    copyFileSync(appBinary, path);
    chmodSync(path, 0o755);
  }
  return copy;
}

// The release: a script that records its start (version, pid, arguments) and runs the previous
// program. The comment after `exec` is never read; it makes the download take several chunks.
function releaseArtifact(copy, version) {
  return Buffer.from(
    `#!/bin/sh\necho "${version} $$ $*" >> '${copy.marker}'\nexec '${copy.previous}' "$@"\n# ${"0".repeat(300_000)}\n`,
  );
}

function sign(bytes, workDir) {
  const file = join(workDir, "artifact");
  writeFileSync(file, bytes);
  execFileSync("minisign", ["-S", "-s", join(keyDir, "update.key"), "-m", file, "-x", `${file}.minisig`, "-t", "orvia-studio e2e"], {
    stdio: "ignore",
  });
  return readFileSync(`${file}.minisig`).toString("base64");
}

// Publishes `served` under the feed with the signature of `signed`.
function publish(cdnDir, { version, signed, served }) {
  const folder = join(cdnDir, feedFolder);
  mkdirSync(folder, { recursive: true });
  const name = `orvia-studio-${version}`;
  writeFileSync(join(folder, name), served);
  const manifest = {
    version,
    notes: "Faster start-up.",
    pub_date: "2026-12-01T10:00:00Z",
    platforms: {
      "linux-x86_64": { url: `${cdnOrigin}/${feedFolder}/${name}`, signature: sign(signed, folder) },
    },
  };
  writeFileSync(join(folder, "latest.json"), JSON.stringify(manifest));
}

const newer = (version) => version.replace(/^(\d+)\.(\d+)\.(\d+).*$/, (_, a, b, c) => `${a}.${b}.${Number(c) + 1}`);
const startedLines = (copy) => (existsSync(copy.marker) ? readFileSync(copy.marker, "utf8").split("\n").filter(Boolean) : []);

const updateDialog = `
  const dialog = document.querySelector("#update-banner dialog");
  return dialog && dialog.open ? {
    title: dialog.querySelector(".bw-update-dialog__title")?.textContent,
    failed: dialog.classList.contains("bw-update-dialog--error"),
  } : null;`;

const recordProgress = `
  window.__progress = [];
  window.__DESKTOP_BRIDGE__.listen("updater://progress", (event) => window.__progress.push(event.payload));
  return true;`;

describe("desktop update from the local feed", () => {
  let gateway;
  let copy;
  let app;

  before(async () => {
    assert.ok(existsSync(join(keyDir, "update.key")), `no test update key in ${keyDir} (ORVIA_UPDATE_KEY_DIR)`);
    gateway = await startGateway();
  });

  after(async () => {
    await gateway?.close();
  });

  const start = async () => {
    copy = installCopy();
    app = await launch({ binary: copy.program });
    await app.waitForDocument();
    const version = await app.invoke("app|version");
    assert.equal(version.ok, true);
    return { current: version.value, next: newer(version.value) };
  };

  const finish = async () => {
    await app?.stop();
    rmSync(copy.dir, { recursive: true, force: true });
    rmSync(join(gateway.cdnDir, feedFolder), { recursive: true, force: true });
  };

  // Signed in, the page checks for updates by itself and shows its offer.
  const signInAndAwaitOffer = async (next) => {
    const token = await gateway.tokenFor(await gateway.seedPerson({ displayName: "Update Tester" }));
    await app.script(`localStorage.setItem("orvia_studio_token", arguments[0]); setTimeout(() => location.reload(), 0); return true;`, [token]);
    const offer = await until("the update offer", () => app.script(updateDialog).catch(() => null), { timeout: 20_000 });
    assert.deepEqual(offer, { title: `Update available (v${next})`, failed: false });
  };

  test("a signed release is offered, installed with progress, and the restart runs it", async () => {
    try {
      const { current, next } = await start();
      const artifact = releaseArtifact(copy, next);
      publish(gateway.cdnDir, { version: next, signed: artifact, served: artifact });

      assert.deepEqual(await app.invoke("updater|check"), {
        ok: true,
        value: { version: next, currentVersion: current, notes: "Faster start-up.", date: "2026-12-01T10:00:00Z" },
      });
      await app.script(recordProgress);
      assert.deepEqual(await app.invoke("updater|download_and_install", { timeoutMs: 600000 }), { ok: true, value: null });

      // Events and the answer travel separately to the page: wait for the last event.
      const progress = await until("the Finished event", async () => {
        const seen = await app.script("return window.__progress");
        return seen.at(-1)?.event === "Finished" ? seen : null;
      });
      assert.deepEqual(progress[0], { event: "Started", contentLength: artifact.length });
      const chunks = progress.slice(1, -1);
      assert.ok(chunks.length > 1 && chunks.every((p) => p.event === "Progress"), JSON.stringify(progress.slice(0, 4)));
      assert.equal(chunks.reduce((sum, p) => sum + p.chunkLength, 0), artifact.length);

      assert.ok(readFileSync(copy.program).equals(artifact), "the program file is the release");
      assert.deepEqual(readdirSync(copy.dir).sort(), ["orvia-studio", "orvia-studio-previous"]);
      assert.deepEqual(await app.invoke("app|version"), { ok: true, value: current }, "the old version runs until the restart");

      await app.invoke("process|restart").catch(() => undefined);
      const started = await until("the new program to start", () => startedLines(copy)[0], { timeout: 15_000 });
      assert.equal(started, `${next} ${app.pid} --automation`, "the same process executes the installed program");
    } finally {
      await finish();
    }
  });

  test("a tampered release fails in the prompt, leaves the program as it was and keeps it running", async () => {
    try {
      const { next } = await start();
      const artifact = releaseArtifact(copy, next);
      const tampered = Buffer.from(artifact);
      tampered[tampered.length - 2] ^= 1;
      publish(gateway.cdnDir, { version: next, signed: artifact, served: tampered });
      const before = readFileSync(copy.program);

      await signInAndAwaitOffer(next);
      await app.script(recordProgress);
      await app.click("#update-banner .bw-update-install");
      const failure = await until("the failure dialog", async () => {
        const dialog = await app.script(updateDialog);
        return dialog?.failed ? dialog : null;
      });
      assert.equal(failure.title, "Update failed");

      assert.ok(readFileSync(copy.program).equals(before), "the program file is byte-identical");
      assert.deepEqual(readdirSync(copy.dir).sort(), ["orvia-studio", "orvia-studio-previous"]);
      assert.equal(readlinkSync(`/proc/${app.pid}/exe`), copy.program, "the old program keeps running");
      // The whole download arrived before the signature check refused it.
      await until("the Finished event", async () => (await app.script("return window.__progress")).some((p) => p.event === "Finished"));
      const answer = await app.invoke("updater|download_and_install", { timeoutMs: 600000 });
      assert.equal(answer.ok, false);
      assert.match(answer.error, /signature/);
      assert.deepEqual(startedLines(copy), []);
    } finally {
      await finish();
    }
  });

  test("Install and restart in the prompt relaunches into the release", async () => {
    try {
      const { next } = await start();
      const artifact = releaseArtifact(copy, next);
      publish(gateway.cdnDir, { version: next, signed: artifact, served: artifact });

      await signInAndAwaitOffer(next);
      await app.click("#update-banner .bw-update-install");
      const started = await until("the new program to start", () => startedLines(copy)[0], { timeout: 20_000 });
      assert.equal(started, `${next} ${app.pid} --automation`);
      assert.ok(readFileSync(copy.program).equals(artifact));
    } finally {
      await finish();
    }
  });
});
