// The HTTPS artifact origin in a real browser: an app's stored page loads over TLS inside a sandboxed
// frame of the studio's origin, runs the bridge script as a classic script and announces itself; any
// other origin cannot frame it.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { callGateway, startSignedIn } from "./harness.mjs";

let gateway;
let browser;
let token;
let appUrl;

before(async () => {
  ({ gateway, browser, token } = await startSignedIn("Artifact Origin Tester"));
  const page = [
    "<!doctype html><html><head>",
    '<script src="/artifact-bridge/orvia-bridge.js"></script>',
    "<script>window.parent.postMessage({ fromApp: typeof window.orvia.tools.call }, '*');</script>",
    '</head><body><p id="hello">Hello from the app</p></body></html>',
  ].join("");
  const response = await fetch(`${gateway.api}/api/apps`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify({ name: "Framed", files: [{ path: "index.html", encoding: "utf8", content: page }] }),
  });
  assert.equal(response.status, 201);
  const { cdnBase } = await callGateway(gateway, token, "GET", `/api/apps/${(await response.json()).appId}/source`);
  appUrl = `${cdnBase}index.html#orvia-theme=dark`;
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

// Frames the app from a page of `origin` and collects what the frame posts to it for up to `waitMs`.
async function frameFrom(origin, waitMs) {
  const page = await browser.context.newPage();
  await page.goto(`${origin}/robots.txt`);
  const messages = await page.evaluate(
    ({ src, waitMs }) =>
      new Promise((resolve) => {
        const seen = [];
        window.addEventListener("message", (event) => {
          seen.push(event.data);
          if (seen.length === 2) resolve(seen);
        });
        const frame = document.createElement("iframe");
        frame.setAttribute("sandbox", "allow-scripts allow-forms allow-modals allow-popups allow-downloads");
        frame.src = src;
        document.body.append(frame);
        setTimeout(() => resolve(seen), waitMs);
      }),
    { src: appUrl, waitMs },
  );
  return { page, messages };
}

describe("artifact origin", () => {
  it("serves an app page over trusted TLS into a studio frame, where the bridge installs before the page's own script", async () => {
    const { page, messages } = await frameFrom(gateway.site, 10000);
    assert.deepEqual(messages, [{ orvia: 1, type: "ready" }, { fromApp: "function" }]);
    const frame = page.frames().find((candidate) => candidate.url().startsWith(gateway.artifacts));
    assert.equal(await frame.locator("#hello").textContent(), "Hello from the app");
    assert.equal(await frame.evaluate(() => document.documentElement.dataset.theme), "dark");
    // The kit stylesheet the bridge linked came from the artifact origin and applies.
    assert.equal(await frame.evaluate(() => getComputedStyle(document.body).paddingTop), "16px");
    await page.close();
  });

  it("cannot be framed by an origin that is not the studio's", async () => {
    const { page, messages } = await frameFrom(gateway.cdn, 3000);
    assert.deepEqual(messages, []);
    await page.close();
  });
});
