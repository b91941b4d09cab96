// One measured page in Debian's Chromium (a fresh browser per page): open the thread signed in,
// wait for the transcript, take the renderer's PSS, then send the stamped message and collect the
// probe's figures and the renderers' CPU time while the answer streamed.
import { launchBrowser } from "../../tests/e2e/browser/harness.mjs";
import { sleep } from "../../tests/e2e/desktop/harness.mjs";
import { sampleCpuTime } from "./cpuTime.mjs";
import { chromiumRenderers, totalPssKiB } from "./memory.mjs";
import { pageQuiet, probeSource, probeState, transcriptShown } from "./pageScripts.mjs";
import { SETTLE_MS, STREAM_TIMEOUT_MS, TRANSCRIPT_TIMEOUT_MS } from "./timing.mjs";

export async function measureInChromium({ site, token, threadId, marker, trigger, chunks }) {
  const browser = await launchBrowser();
  try {
    await browser.context.addCookies([{ name: "orvia_studio_token", value: token, url: site }]);
    const page = await browser.context.newPage();
    const opened = Date.now();
    await page.goto(`${site}/c/${threadId}`);
    await page.waitForFunction(`(${transcriptShown})(${JSON.stringify(marker)})`, undefined, {
      timeout: TRANSCRIPT_TIMEOUT_MS,
      polling: 250,
    });
    const shownMs = Date.now() - opened;
    await page.evaluate(`(${pageQuiet})()`);
    await sleep(SETTLE_MS);
    const renderers = chromiumRenderers();
    const pssKiB = totalPssKiB(renderers);

    await page.evaluate(`(${probeSource})()`);
    const composer = page.locator(".ochat-composer__input");
    await composer.fill(`Stream ${trigger}`);
    const cpu = sampleCpuTime(renderers);
    await composer.press("Enter");
    await page
      .waitForFunction(
        `(() => { const state = (${probeState})(); return state && state.seen >= ${chunks} && state.pending === 0; })()`,
        undefined,
        { timeout: STREAM_TIMEOUT_MS, polling: 200 },
      )
      .catch(() => {}); // a stream that never completes is reported by its count of chunks seen
    const results = await page.evaluate("window.__chatStreamProbe.results()");
    return { shownMs, pssKiB, ...results, cpuMs: cpu.stop(results.span.from, results.span.to) };
  } finally {
    await browser.close();
  }
}
