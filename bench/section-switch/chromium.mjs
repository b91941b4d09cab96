// Debian's Chromium showing the browser build (served by orvia-gateway) through playwright-core:
// warm moves in the studio, then the same rendered pages as static snapshots served by the same
// gateway from the same site, each in a page of its own that runs no script.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser } from "../../tests/e2e/browser/harness.mjs";
import { pageQuiet } from "../chat-stream/pageScripts.mjs";
import { appMove, paintProbe, snapshotMove, snapshotSource, warmMoves } from "./moves.mjs";

export async function measureChromium({ gateway, reader, destinations, rounds }) {
  const browser = await launchBrowser();
  try {
    await browser.context.addCookies([{ name: "orvia_studio_token", value: reader.token, url: gateway.site }]);
    const page = await browser.context.newPage();
    // From the start of every document, so the probe never arrives late.
    await page.addInitScript({ content: `(${paintProbe})(${JSON.stringify(reader.chatMarker)}, 0)` });
    await page.goto(gateway.site);
    const evaluate = (expression) => page.evaluate(expression);
    const urls = destinations.map((path) => gateway.site + path);
    const move = (url) => appMove(evaluate, url, reader.chatMarker);
    const appSamples = await warmMoves(move, urls, rounds);

    const folder = join(gateway.browserDir, "section-switch-snapshots");
    mkdirSync(folder);
    const snapshotPaths = [];
    for (const [index, url] of urls.entries()) {
      await move(url);
      await evaluate(`(${pageQuiet})()`);
      writeFileSync(join(folder, `${index}.html`), await evaluate(`(${snapshotSource})()`));
      snapshotPaths.push(`${gateway.site}/section-switch-snapshots/${index}.html`);
    }
    const floorPage = await browser.context.newPage();
    const evaluateFloor = (expression) => floorPage.evaluate(expression);
    const floorSamples = [];
    for (const path of snapshotPaths) {
      await floorPage.goto(path);
      const samples = await warmMoves((url) => snapshotMove(evaluateFloor, url), [`${path}?a`, `${path}?b`], rounds);
      floorSamples.push(samples.flat());
    }
    return { appSamples, floorSamples };
  } finally {
    await browser.close();
  }
}
