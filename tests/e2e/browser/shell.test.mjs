import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { addSessionCookie, launchBrowser, startGateway } from "./harness.mjs";

let gateway;
let browser;

before(async () => {
  gateway = await startGateway();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

async function freshPage() {
  await browser.context.clearCookies();
  const page = await browser.context.newPage();
  const scripts = [];
  page.on("request", (request) => {
    if (request.resourceType() === "script") scripts.push(new URL(request.url()).pathname);
  });
  return { page, scripts };
}

async function signInWithCookie(page, oid, ttlSeconds) {
  const token = await gateway.tokenFor(oid, ttlSeconds);
  await addSessionCookie(browser.context, gateway.site, token);
  return page;
}

const mounted = (page) => page.locator("#studio-root .bw-placeholder");

describe("browser build against orvia-gateway", () => {
  it("signed out: shows the sign-in surface with its texts and loads no module", async () => {
    const { page, scripts } = await freshPage();
    await page.goto(gateway.site + "/skills");
    const surface = page.locator("[data-login-surface]");
    await surface.waitFor({ state: "visible" });
    assert.equal(await page.locator("body").evaluate((body) => body.classList.contains("is-signed-out")), true);
    assert.equal(await surface.getAttribute("aria-label"), "Sign in to Orvia Studio");
    assert.equal(await surface.locator("h1").innerText(), "Sign in to Orvia Studio");
    assert.equal(await page.locator("[data-login-sso-label]").innerText(), "Continue with Microsoft");
    assert.match(await surface.innerText(), /Use your Brinwell account to access chat, agents, and apps\./);
    assert.match(await surface.innerText(), /You'll be redirected to Brinwell single sign-on\./);
    assert.match(await surface.innerText(), /Sign-in requires the Brinwell VPN\./);
    assert.equal(await page.locator("[data-login-vpn-help]").innerText(), "Connection help");
    assert.equal(await page.locator("[data-login-expired]").isVisible(), false);
    assert.equal(await page.locator(".bw-sidebar").isVisible(), false);
    assert.equal(await page.locator("#shell-title").isVisible(), false);
    assert.equal(await page.locator("#studio-root").innerHTML(), "");
    assert.deepEqual(
      scripts.filter((script) => !["/config.js", "/shell.js"].includes(script) && !script.startsWith("/assets/")),
      [],
    );
    await page.close();
  });

  it("signs in through the gateway's sign-in page, drops the code from the address and shows the admin's identity", async () => {
    const admin = { displayName: "Grace Brewster Hopper", org: "Research", admin: true };
    await gateway.seedPerson(admin);
    const { page } = await freshPage();
    await page.goto(gateway.site + "/builder?tab=mine");
    await page.locator("[data-login-sso]").click();
    await page.waitForURL((url) => url.pathname === "/auth/login");
    await page.getByRole("button", { name: admin.displayName }).click();

    await mounted(page).waitFor();
    const address = new URL(page.url());
    assert.equal(address.pathname, "/builder");
    assert.equal(address.searchParams.has("code"), false);
    assert.equal(await mounted(page).innerText(), "Builder is not available yet.");
    assert.equal(await page.locator("[data-login-surface]").isVisible(), false);
    await page.locator(".bw-account__name", { hasText: admin.displayName }).waitFor();
    // The gateway's photo is fetched once and kept inline, in the avatar and in the profile cache.
    await page.locator(".bw-account__avatar img.bw-account__photo[src^='data:image/']").waitFor();
    const cached = JSON.parse(await page.evaluate(() => localStorage.getItem("orvia.profile")));
    assert.equal(cached.displayName, admin.displayName);
    assert.match(cached.photoUrl, /^data:image\//);
    assert.equal(await page.locator(".bw-account__org").innerText(), "Research");
    assert.equal(await page.locator(".bw-nav__link--admin").isVisible(), true);
    assert.equal(await page.locator("#shell-title").innerText(), "Builder");
    assert.equal(await page.locator('.bw-nav__link[aria-current="page"]').getAttribute("href"), "/builder");

    await page.locator("[data-shell-account-trigger]").click();
    await page.locator("[data-shell-signout]").click();
    await page.locator("[data-login-surface]").waitFor({ state: "visible" });
    await page.close();
  });

  it("keeps the Admin link hidden for a member", async () => {
    const oid = await gateway.seedPerson({ displayName: "Linus Member", admin: false });
    const { page } = await freshPage();
    await signInWithCookie(page, oid);
    await page.goto(gateway.site + "/home");
    await page.locator(".bw-account__name", { hasText: "Linus Member" }).waitFor();
    assert.equal(await page.locator(".bw-nav__link--admin").isVisible(), false);
    assert.equal(await mounted(page).innerText(), "Home is not available yet.");
    await page.close();
  });

  it("an expired token shows the surface without removing it; a bounced session explains itself once", async () => {
    const oid = await gateway.seedPerson({ displayName: "Expired Tester" });
    const { page } = await freshPage();
    await signInWithCookie(page, oid, -120);
    await page.goto(gateway.site + "/home");
    await page.locator("[data-login-surface]").waitFor({ state: "visible" });
    const cookies = await browser.context.cookies(gateway.site);
    assert.equal(cookies.some((cookie) => cookie.name === "orvia_studio_token"), true);
    assert.equal(await page.locator("[data-login-expired]").isVisible(), false);

    await page.evaluate(() => sessionStorage.setItem("orvia.session-expired", "1"));
    await page.reload();
    const notice = page.locator("[data-login-expired]");
    await notice.waitFor({ state: "visible" });
    assert.equal(await notice.innerText(), "Your session expired. Sign in again to pick up where you left off.");
    await page.reload();
    await page.locator("[data-login-surface]").waitFor({ state: "visible" });
    assert.equal(await notice.isVisible(), false);
    await page.close();
  });

  it("rewrites /inbox/ to /agents/inbox keeping query and fragment, and mounts the agents module", async () => {
    const oid = await gateway.seedPerson({ displayName: "Route Tester" });
    const { page } = await freshPage();
    await signInWithCookie(page, oid);
    await page.goto(gateway.site + "/inbox/?run=7&view=all#item-3");
    await page.locator("#studio-root .agt-page", { hasText: "The inbox is not available yet." }).waitFor();
    const address = new URL(page.url());
    assert.equal(address.pathname + address.search + address.hash, "/agents/inbox?run=7&view=all#item-3");
    await page.locator("#shell-title", { hasText: "Inbox" }).waitFor();
    await page.close();
  });

  it("keeps the chosen theme across loads, applied before the root module runs", async () => {
    const oid = await gateway.seedPerson({ displayName: "Theme Tester" });
    const { page } = await freshPage();
    await signInWithCookie(page, oid);
    await page.emulateMedia({ colorScheme: "light" });
    await page.goto(gateway.site + "/home");
    await mounted(page).waitFor();
    await page.locator("[data-shell-account-trigger]").click();
    await page.locator('[data-theme-option="dark"]').click();
    assert.equal(await page.locator("html").getAttribute("data-theme"), "dark");
    assert.equal(await page.locator('[data-theme-option="dark"]').getAttribute("aria-pressed"), "true");

    // Without the root module only the inline head script can have applied the stored theme.
    await page.route("**/shell.js", (route) => route.abort());
    await page.reload();
    assert.equal(await page.locator("html").getAttribute("data-theme"), "dark");
    assert.equal(await page.locator("html").evaluate((html) => html.style.colorScheme), "dark");
    await page.close();
  });
});

describe("design library from the CDN stand-in", () => {
  it("renders with the page's shared React and reports the input text in detail.value", async () => {
    const oid = await gateway.seedPerson({ displayName: "Library Tester" });
    const { page } = await freshPage();
    await signInWithCookie(page, oid);
    await page.goto(gateway.site + "/home");
    await page.locator("#studio-root .bw-placeholder").waitFor();
    await page.evaluate(async () => {
      const [{ createElement }, { createRoot }, { Input }] = await Promise.all([
        import("react"),
        import("react-dom/client"),
        import("@k4471/bw-design-library/react/input"),
      ]);
      const host = document.createElement("div");
      document.body.append(host);
      window.__inputs = [];
      createRoot(host).render(
        createElement(Input, { label: "Name", onInput: (event) => window.__inputs.push(event.detail.value) }),
      );
    });
    await page.getByLabel("Name").pressSequentially("Ok");
    assert.deepEqual(await page.evaluate(() => window.__inputs), ["O", "Ok"]);
    await page.close();
  });
});
