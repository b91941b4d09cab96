// A chat thread opened again in the real window: the screen kept when it was left is painted first,
// inert, and the live transcript takes its place in one step once it has rendered.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { launch, until } from "./harness.mjs";
import { apiOrigin, startGateway } from "./local-gateway.mjs";
import { awaitFreeGatewayPort, startSignedIn } from "./telemetry-helpers.mjs";

const MESSAGES = 12;
// The thread read of the second visit answers this late, so the kept screen can be looked at.
const READ_DELAY_MS = 1500;

async function control(method, path, body) {
  const response = await fetch(apiOrigin + path, {
    method,
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(10_000),
  });
  assert.equal(response.status, 200, `${method} ${path}`);
  return response.json();
}

// The end of the thread's last line, without Markdown marks: shown once the transcript has rendered
// its last message.
async function lastLine(token, threadId) {
  const response = await fetch(`${apiOrigin}/chat/threads/${threadId}`, { headers: { Authorization: `Bearer ${token}` } });
  const { messages } = await response.json();
  assert.equal(messages.length, MESSAGES);
  const line = messages.at(-1).parts.findLast((part) => part.type === "text").text.split("\n").at(-1);
  return line.split(/[*_`[\]()]/).at(-1).slice(-24);
}

// The live transcript (not the kept one) showing `marker`, with nothing covering it.
const liveShown = `
  const cover = document.querySelector("div[data-route-snapshot]");
  return cover === null && [...document.querySelectorAll(".ochat-viewport")].some((el) => el.textContent.includes(arguments[0]));`;

describe("desktop route snapshot", () => {
  let gateway;

  before(async () => {
    await awaitFreeGatewayPort();
    gateway = await startGateway();
  });

  after(async () => {
    await gateway?.close();
  });

  test("a thread opened again shows its kept screen inert, then the live transcript in one step", async () => {
    const oid = await gateway.seedPerson({ displayName: "Snapshot Reader" });
    const [threadId] = (await control("POST", "/__test/seed", { chatThreads: [{ oid, title: "Kept", generate: MESSAGES }] }))
      .chatThreads;
    const token = await gateway.tokenFor(oid);
    const marker = await lastLine(token, threadId);
    const app = await launch();
    try {
      await app.waitForDocument();
      await startSignedIn(app, token, { "orvia.telemetryNoticeSeen": "true", "orvia.telemetryOptOut": "true" });
      await app.waitForDocument();
      const origin = /^[a-z][a-z0-9+.-]*:\/\/[^/]+/.exec(await app.url())[0];
      const thread = `${origin}/c/${threadId}`;

      await app.navigate(thread);
      await until("the live transcript", () => app.script(liveShown, [marker]), { timeout: 20_000 });
      await app.navigate(`${origin}/home`);
      assert.deepEqual(
        await app.script(`return Object.keys(sessionStorage).filter((key) => key.startsWith("orvia.route-snapshot:"));`),
        [`orvia.route-snapshot:/c/${threadId}`],
      );

      await control("POST", "/__test/faults", { method: "GET", path: `/chat/threads/${threadId}`, delayMs: READ_DELAY_MS });
      await app.navigate(thread);
      const kept = await app.script(`
        const cover = document.querySelector("div[data-route-snapshot]");
        if (!cover) return null;
        const button = cover.querySelector("button");
        button?.focus();
        // From here on, every change is checked: some transcript must be on screen after each one.
        window.__gaps = 0;
        new MutationObserver(() => {
          const covered = document.querySelector("div[data-route-snapshot]") !== null;
          const live = [...document.querySelectorAll(".ochat-viewport")].some((el) => el.textContent.includes(arguments[0]));
          if (!covered && !live) window.__gaps += 1;
        }).observe(document, { childList: true, subtree: true, characterData: true });
        const root = document.getElementById("studio-root");
        return {
          inPlaceOfTheModule: cover.nextElementSibling === root,
          inert: cover.inert,
          ariaHidden: cover.getAttribute("aria-hidden"),
          showsThread: cover.querySelector(".ochat-viewport")?.textContent.includes(arguments[0]) ?? false,
          buttons: cover.querySelectorAll("button").length,
          focusable: button !== null && document.activeElement === button,
          links: cover.querySelectorAll("a[href], [onclick], [style], [id], script").length,
          live: { opacity: getComputedStyle(root).opacity, pointer: getComputedStyle(root).pointerEvents },
          splash: document.querySelector("[data-shell-splash]") !== null,
        };`, [marker]);
      assert.ok(kept, "the kept screen was painted before the live thread");
      const { buttons, ...cover } = kept;
      assert.ok(buttons > 0, "the kept screen holds the transcript's buttons");
      assert.deepEqual(cover, {
        inPlaceOfTheModule: true,
        inert: true,
        ariaHidden: "true",
        showsThread: true,
        focusable: false,
        links: 0,
        live: { opacity: "0", pointer: "none" },
        splash: false,
      });

      await until("the live transcript in place of the kept one", () => app.script(liveShown, [marker]), { timeout: 20_000 });
      assert.deepEqual(
        await app.script(`return {
          gaps: window.__gaps,
          styles: document.querySelectorAll("style[data-route-snapshot]").length,
          composerFocused: document.activeElement?.matches(".ochat-composer__input") ?? false,
          copyFocusable: (() => {
            const button = document.querySelector(".ochat-viewport button");
            button?.focus();
            return button !== null && document.activeElement === button;
          })(),
        };`),
        { gaps: 0, styles: 0, composerFocused: true, copyFocusable: true },
      );
    } finally {
      await app.stop();
    }
  });
});
