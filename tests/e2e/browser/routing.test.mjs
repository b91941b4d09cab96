import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { serveLocalModule, startSignedIn } from "./harness.mjs";

let gateway;
let browser;

before(async () => {
  ({ gateway, browser } = await startSignedIn("Routing Tester"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

async function pageWithStorage(entries) {
  const page = await browser.context.newPage();
  await page.goto(gateway.site + "/robots.txt");
  await page.evaluate((items) => {
    localStorage.clear();
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, entries);
  return page;
}

describe("module loading in the browser", () => {
  it("retries a module whose first fetch fails with __retry=1 and mounts it", async () => {
    const page = await pageWithStorage({});
    const requested = [];
    const warnings = [];
    page.on("console", (message) => {
      if (message.type() === "warning") warnings.push(message.text());
    });
    let first = true;
    await page.route("**/builder/main.js*", (route) => {
      requested.push(new URL(route.request().url()).search);
      if (first) {
        first = false;
        return route.abort("connectionreset");
      }
      return route.continue();
    });
    await page.goto(gateway.site + "/builder");
    await page.locator("#studio-root .bw-placeholder", { hasText: "Builder is not available yet." }).waitFor();
    assert.deepEqual(requested, ["", "?__retry=1"]);
    const retries = warnings.filter((text) => text.startsWith("[studio] retrying"));
    assert.equal(retries.length, 1);
    assert.ok(retries[0].startsWith("[studio] retrying @orvia-studio/builder load (attempt 1)"), retries[0]);
    await page.close();
  });

  it("developer mode loads a plain-http localhost override and ignores https or numeric loopback ones", async () => {
    const cases = [
      ["http://localhost:5181/main.js", "Local builder build"],
      ["https://localhost:5181/main.js", "Builder is not available yet."],
      ["http://127.0.0.1:5181/main.js", "Builder is not available yet."],
    ];
    for (const [url, shown] of cases) {
      const page = await pageWithStorage({
        "orvia.devMode": "true",
        "orvia.appOverrides": JSON.stringify({ "@orvia-studio/builder": url }),
      });
      await serveLocalModule(page, /:5181\/main\.js$/, "Local builder build");
      await page.goto(gateway.site + "/builder");
      await page.locator("#studio-root", { hasText: shown }).waitFor();
      await page.close();
    }
  });

  it("the local-app slot explains itself when developer mode is off", async () => {
    const page = await pageWithStorage({});
    await page.goto(gateway.site + "/apps/local-dev");
    const box = page.locator("#studio-root .local-dev-error");
    await box.waitFor();
    assert.equal(await box.locator("h2").innerText(), "Local app");
    assert.match(await box.innerText(), /Developer mode is off\. This route only loads a local app in dev mode\./);
    await page.close();
  });
});
