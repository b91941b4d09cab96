import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startSignedIn } from "./harness.mjs";

let gateway;
let browser;

before(async () => {
  ({ gateway, browser } = await startSignedIn("Chrome Tester"));
});

after(async () => {
  await browser?.close();
  await gateway?.close();
});

const MAC_AGENT = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36";
const WINDOWS_AGENT = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36";

// A signed-in tab with the given web storage, on a document of the site that does not run the shell.
// The splash flag is set unless `splash` asks for a fresh session, so that the splash does not cover
// the chrome for a second and a half.
async function newTab({ local = {}, splash = false, userAgent } = {}) {
  const page = await browser.context.newPage();
  if (userAgent) {
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send("Emulation.setUserAgentOverride", { userAgent });
  }
  await page.addInitScript(() =>
    window.addEventListener("single-spa:routing-event", () => {
      window.__routed = true;
    }),
  );
  await page.goto(gateway.site + "/robots.txt");
  await page.evaluate(
    ([items, skipSplash]) => {
      localStorage.clear();
      sessionStorage.clear();
      for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
      if (skipSplash) sessionStorage.setItem("orvia.splashShown", "1");
    },
    [local, !splash],
  );
  return page;
}

// Loads `path` and waits until the chrome is wired (the navigation state is its first visible mark).
async function visit(page, path) {
  await page.goto(gateway.site + path);
  await page.locator("body[data-nav]").waitFor({ state: "attached" });
  return page;
}

const openPage = async (path, options) => visit(await newTab(options), path);

const stored = (page, key) => page.evaluate((name) => localStorage.getItem(name), key);
const attribute = (page, selector, name) => page.locator(selector).getAttribute(name);
const pressedThemes = (page) =>
  page.$$eval('[data-theme-option][aria-pressed="true"]', (options) => options.map((option) => option.dataset.themeOption));
// Media query changes are reported in the rendering update, before animation frame callbacks run.
const nextFrame = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
const themeLook = (page) =>
  page.evaluate(() => ({
    text: getComputedStyle(document.body).color,
    main: getComputedStyle(document.querySelector(".bw-main")).backgroundColor,
  }));

async function chooseTheme(page, option) {
  if (await page.locator("#shell-account-menu").isHidden()) await page.locator("[data-shell-account-trigger]").click();
  await page.locator(`[data-theme-option="${option}"]`).click();
}

describe("theme", () => {
  it("the system choice follows the colour scheme live and renders like the explicit theme; an explicit choice holds", async () => {
    const page = await openPage("/skills", { local: { "orvia.theme": "blue" } });
    await page.emulateMedia({ colorScheme: "light" });
    await nextFrame(page);
    assert.equal(await attribute(page, "html", "data-theme"), "light");
    assert.deepEqual(await pressedThemes(page), ["system"]);

    await page.emulateMedia({ colorScheme: "dark" });
    await page.locator('html[data-theme="dark"]').waitFor({ state: "attached" });
    assert.equal(await page.locator("html").evaluate((html) => html.style.colorScheme), "dark");
    assert.equal(await stored(page, "orvia.theme"), "blue", "following the system stores nothing");
    const systemDark = await themeLook(page);

    await chooseTheme(page, "dark");
    assert.equal(await stored(page, "orvia.theme"), "dark");
    assert.deepEqual(await themeLook(page), systemDark);

    await chooseTheme(page, "light");
    const light = await themeLook(page);
    assert.notDeepEqual(light, systemDark);
    await page.emulateMedia({ colorScheme: "dark" });
    await page.emulateMedia({ colorScheme: "light" });
    await page.emulateMedia({ colorScheme: "dark" });
    await nextFrame(page);
    assert.equal(await attribute(page, "html", "data-theme"), "light");

    await chooseTheme(page, "system");
    assert.equal(await attribute(page, "html", "data-theme"), "dark");
    await page.emulateMedia({ colorScheme: "light" });
    await page.locator('html[data-theme="light"]').waitFor({ state: "attached" });
    assert.deepEqual(await themeLook(page), light);
    await page.close();
  });

  it("a chosen theme is stored and shown again on the next load", async () => {
    const page = await openPage("/agents");
    await page.emulateMedia({ colorScheme: "dark" });
    for (const [option, theme] of [
      ["light", "light"],
      ["dark", "dark"],
      ["system", "dark"],
    ]) {
      await chooseTheme(page, option);
      await visit(page, "/agents");
      assert.equal(await stored(page, "orvia.theme"), option);
      assert.equal(await attribute(page, "html", "data-theme"), theme, option);
      assert.deepEqual(await pressedThemes(page), [option]);
      assert.equal(await page.locator(`[data-theme-option="${option}"]`).evaluate((b) => b.classList.contains("is-active")), true);
    }
    await page.close();
  });
});

describe("navigation rail", () => {
  it("the toggle cycles full → rail → hidden → full from the stored state, and the state survives a page load", async () => {
    const page = await openPage("/skills", { local: { "orvia.navState": "collapsed" } });
    const sidebar = page.locator(".bw-sidebar");
    const skillsLabel = page.locator('.bw-nav__link[href="/skills"] .bw-nav__label');
    assert.equal(await attribute(page, "body", "data-nav"), "full");
    assert.equal((await sidebar.boundingBox()).width, 264);
    assert.equal(await skillsLabel.isVisible(), true);

    const steps = [
      ["rail", 56, false],
      ["hidden", null, false],
      ["full", 264, true],
      ["rail", 56, false],
    ];
    for (const [state, width, labelShown] of steps) {
      await page.locator("[data-shell-collapse-toggle]").click();
      assert.equal(await attribute(page, "body", "data-nav"), state);
      assert.equal(await stored(page, "orvia.navState"), state);
      assert.equal((await sidebar.boundingBox())?.width ?? null, width, state);
      assert.equal(await skillsLabel.isVisible(), labelShown, state);
    }

    await visit(page, "/skills");
    assert.equal(await attribute(page, "body", "data-nav"), "rail");
    assert.equal((await sidebar.boundingBox()).width, 56);
    // The rail keeps the links as 44 px icon targets.
    const link = await page.locator('.bw-nav__link[href="/skills"]').boundingBox();
    assert.deepEqual([link.width, link.height], [44, 44]);
    await page.close();
  });
});

describe("keyboard shortcuts", () => {
  const platforms = [
    { name: "mac", userAgent: MAC_AGENT, primary: "Meta", other: "Control", newChat: "⇧⌘O", sidebar: "⇧⌘S" },
    { name: "linux", userAgent: undefined, primary: "Control", other: "Meta", newChat: "Ctrl+Shift+O", sidebar: "Ctrl+Shift+S" },
    { name: "windows", userAgent: WINDOWS_AGENT, primary: "Control", other: "Meta", newChat: "Ctrl+Shift+O", sidebar: "Ctrl+Shift+S" },
  ];

  for (const { name, userAgent, primary, other, newChat, sidebar } of platforms) {
    it(`${name}: ${sidebar} toggles the sidebar once per press, ${newChat} opens a new chat, other combinations do nothing`, async () => {
      const page = await openPage("/skills", { userAgent });
      assert.equal(await page.locator('[data-shell-kbd="new-chat"]').innerText(), newChat);
      assert.equal(await attribute(page, "[data-shell-collapse-toggle]", "title"), `Toggle sidebar (${sidebar})`);
      assert.equal(await attribute(page, "[data-shell-collapse-toggle]", "aria-label"), `Toggle navigation rail (${sidebar})`);
      const documentRequests = [];
      page.on("request", (request) => {
        if (request.isNavigationRequest()) documentRequests.push(request.url());
      });

      for (const keys of [
        `${other}+Shift+KeyS`,
        `${primary}+Alt+Shift+KeyS`,
        `${primary}+KeyS`,
        `${other}+Shift+KeyO`,
        `${primary}+Alt+Shift+KeyO`,
        `${primary}+KeyO`,
      ]) {
        await page.keyboard.press(keys);
      }
      // Only this press may advance the state: any earlier match would have moved it further.
      await page.keyboard.press(`${primary}+Shift+KeyS`);
      assert.equal(await attribute(page, "body", "data-nav"), "rail");

      // Held down, the key repeats; the repeats are ignored.
      await page.keyboard.down(primary);
      await page.keyboard.down("Shift");
      for (let i = 0; i < 3; i += 1) await page.keyboard.down("KeyS");
      await page.keyboard.up("KeyS");
      await page.keyboard.up("Shift");
      await page.keyboard.up(primary);
      assert.equal(await attribute(page, "body", "data-nav"), "hidden");
      assert.equal(await stored(page, "orvia.navState"), "hidden");
      assert.deepEqual(documentRequests, []);

      await page.keyboard.press(`${primary}+Shift+KeyO`);
      await page.waitForURL((url) => url.pathname === "/");
      await page.close();
    });
  }
});

describe("titlebar, active link and New Chat per route", () => {
  // path, titlebar text, hrefs marked aria-current, New Chat shown
  const routes = [
    ["/home", "Home", ["/home"], true],
    ["/announcements", "Announcements", [], true],
    ["/agents/inbox", "Inbox", ["/agents"], true],
    ["/apps/local-dev", "Apps", ["/apps"], true],
    ["/builder", "Builder", ["/builder"], false],
    ["/builder/new", "Builder", ["/builder"], false],
    ["/skills/abc", "Skills", ["/skills"], true],
    ["/connections", "Connections", ["/connections"], true],
    ["/memory", "Memory", ["/memory"], true],
    ["/admin/users", "Admin", ["/admin"], true],
    ["/automations", "Orvia Studio", ["/automations"], true],
    ["/homepage", "Orvia Studio", [], true],
  ];

  it("each route shows its title, marks its link and shows or hides New Chat", async () => {
    const page = await newTab();
    for (const [path, title, marked, newChatShown] of routes) {
      await visit(page, path);
      await page.waitForFunction(() => window.__routed === true);
      // A mounted module may name the titlebar after routing settles (the agents module names its view).
      await page.locator("#shell-title", { hasText: title }).waitFor().catch(() => undefined);
      assert.equal(await page.locator("#shell-title").innerText(), title, path);
      assert.equal(await page.title(), "Orvia Studio", path);
      // Every marked element, anywhere in the document: the account menu's own Connections link never is.
      const current = await page.$$eval("[aria-current]", (elements) =>
        elements.map((element) => `${element.className} ${element.getAttribute("href")}`),
      );
      assert.deepEqual(
        current.map((entry) => entry.split(" ").at(-1)),
        marked,
        `${path}: ${current.join(", ")}`,
      );
      assert.ok(current.every((entry) => entry.includes("bw-nav__link")), current.join(", "));
      assert.equal(await page.locator("[data-shell-new-chat]").isVisible(), newChatShown, path);
    }
    await page.close();
  });

  it("a module's title holds on its path only; empty or non-text titles are ignored", async () => {
    const page = await openPage("/builder/abc");
    await page.waitForFunction(() => window.__routed === true);
    const title = page.locator("#shell-title");
    const send = (detail) => page.evaluate((text) => window.dispatchEvent(new CustomEvent("orvia:title", { detail: text })), detail);

    await send("Builder · Drafts");
    assert.equal(await title.innerText(), "Builder · Drafts");
    await send("");
    await send(42);
    assert.equal(await title.innerText(), "Builder · Drafts");

    await page.evaluate(() => history.pushState(null, "", "/builder/abc?tab=history"));
    await page.waitForURL((url) => url.search === "?tab=history");
    await nextFrame(page);
    assert.equal(await title.innerText(), "Builder · Drafts");

    await page.evaluate(() => history.pushState(null, "", "/builder"));
    await page.locator("#shell-title", { hasText: /^Builder$/ }).waitFor();
    assert.equal(await attribute(page, '.bw-nav__link[href="/builder"]', "aria-current"), "page");
    await page.close();
  });
});

describe("account menu", () => {
  it("opens from the keyboard, closes on Escape with focus back on the trigger, on an outside click and on Settings", async () => {
    const page = await openPage("/skills");
    const trigger = page.locator("[data-shell-account-trigger]");
    const menu = page.locator("#shell-account-menu");
    const focusedIsTrigger = () => page.evaluate(() => document.activeElement?.hasAttribute("data-shell-account-trigger"));
    await page.locator("#web-settings dialog").waitFor({ state: "attached" });
    assert.equal(await menu.isVisible(), false);

    for (const key of ["Enter", "Space"]) {
      await trigger.focus();
      await page.keyboard.press(key);
      assert.equal(await menu.isVisible(), true, key);
      assert.equal(await trigger.getAttribute("aria-expanded"), "true");
      await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => document.activeElement?.closest("#shell-account-menu") !== null), true);
      await page.keyboard.press("Escape");
      assert.equal(await menu.isVisible(), false, key);
      assert.equal(await trigger.getAttribute("aria-expanded"), "false");
      assert.equal(await focusedIsTrigger(), true, key);
    }

    await trigger.click();
    await trigger.click();
    assert.equal(await menu.isVisible(), false, "a second click on the trigger closes it");

    await trigger.click();
    await page.locator("#shell-account-menu .bw-account-menu__name").click();
    assert.equal(await menu.isVisible(), true, "a click inside the menu keeps it open");
    await page.locator("#shell-title").click();
    assert.equal(await menu.isVisible(), false);
    assert.equal(await trigger.getAttribute("aria-expanded"), "false");

    await page.evaluate(() => window.addEventListener("orvia:open-settings", () => (window.__settingsOpened = true)));
    await trigger.click();
    await page.locator("[data-shell-settings]").click();
    assert.equal(await menu.isVisible(), false);
    assert.equal(await page.evaluate(() => window.__settingsOpened), true);
    await page.locator('#web-settings dialog[aria-label="Settings"]').waitFor({ state: "visible" });
    await page.close();
  });
});

// Records, in the order they happened, when the root module marked the navigation state and when the
// splash left the document (and whether it was fading out), so no assertion races the splash's timers.
function recordSplash(page) {
  return page.addInitScript(() => {
    window.__splashEvents = [];
    new MutationObserver((records) => {
      for (const record of records) {
        if (record.type === "attributes") window.__splashEvents.push("navigation marked");
        for (const node of record.removedNodes) {
          if (node instanceof Element && node.hasAttribute("data-shell-splash")) {
            window.__splashEvents.push(node.classList.contains("is-leaving") ? "faded out" : "removed at once");
          }
        }
      }
    }).observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ["data-nav"] });
  });
}

const splashEvents = (page) => page.evaluate(() => window.__splashEvents);

describe("splash", () => {
  it("shows on the first load of a tab, fades out, and never again on later loads in that tab", async () => {
    const page = await newTab({ splash: true });
    await recordSplash(page);
    await visit(page, "/skills");
    await page.locator("[data-shell-splash]").waitFor({ state: "detached" });
    assert.deepEqual(await splashEvents(page), ["navigation marked", "faded out"]);
    assert.equal(await page.evaluate(() => sessionStorage.getItem("orvia.splashShown")), "1");

    await visit(page, "/skills");
    assert.deepEqual(await splashEvents(page), ["removed at once", "navigation marked"]);
    await page.locator('.bw-nav__link[href="/agents"]').click();
    await page.waitForURL((url) => url.pathname === "/agents");
    await page.locator("body[data-nav]").waitFor({ state: "attached" });
    assert.deepEqual(await splashEvents(page), ["removed at once", "navigation marked"]);
    await page.close();

    const freshTab = await browser.context.newPage();
    await recordSplash(freshTab);
    await visit(freshTab, "/agents");
    await freshTab.locator("[data-shell-splash]").waitFor({ state: "detached" });
    assert.deepEqual(await splashEvents(freshTab), ["navigation marked", "faded out"]);
    await freshTab.close();
  });
});
