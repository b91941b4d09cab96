// One measured page in the desktop window (a fresh app per page) under Xvfb, driven through
// WebKitWebDriver: the same steps as in Chromium, with the web process's PSS and CPU time.
import { launch, until, sleep } from "../../tests/e2e/desktop/harness.mjs";
import { sampleCpuTime } from "./cpuTime.mjs";
import { totalPssKiB, webProcesses } from "./memory.mjs";
import { pageQuiet, probeSource, probeState, transcriptShown } from "./pageScripts.mjs";
import { SETTLE_MS, STREAM_TIMEOUT_MS, TRANSCRIPT_TIMEOUT_MS } from "./timing.mjs";

const ENTER = "\uE007";

// Once the app's first page has loaded: stores the token where the desktop build keeps it, with the
// one-time telemetry notice already seen (it would cover the page), and answers the app's origin.
export async function signInAppPage(app, token) {
  await app.waitForDocument();
  await app.script(
    `localStorage.setItem("orvia_studio_token", arguments[0]);
     localStorage.setItem("orvia.telemetryNoticeSeen", "true");
     return true;`,
    [token],
  );
  // The app scheme is not a special URL scheme, so URL#origin would be "null".
  return /^[a-z][a-z0-9+.-]*:\/\/[^/]+/.exec(await app.url())[0];
}

export async function measureInDesktop({ token, threadId, marker, trigger, chunks }) {
  const app = await launch();
  try {
    const origin = await signInAppPage(app, token);
    const opened = Date.now();
    await app.navigate(`${origin}/c/${threadId}`);
    // Scripts may fail while the page is still navigating: that counts as not shown yet.
    const shown = () => app.script(`return (${transcriptShown})(arguments[0]);`, [marker]).catch(() => false);
    await until("the transcript", shown, {
      timeout: TRANSCRIPT_TIMEOUT_MS,
      every: 250,
    });
    const shownMs = Date.now() - opened;
    await app.script(`return (${pageQuiet})();`);
    await sleep(SETTLE_MS);
    const web = webProcesses(app.pid);
    if (web.length === 0) throw new Error("no WebKitWebProcess below the app");
    const pssKiB = totalPssKiB(web);

    await app.script(`(${probeSource})(); return true;`);
    const session = `/session/${app.sessionId}`;
    const found = await app.request("POST", `${session}/element`, {
      using: "css selector",
      value: ".ochat-composer__input",
    });
    const composer = `${session}/element/${Object.values(found)[0]}`;
    await app.request("POST", `${composer}/value`, { text: `Stream ${trigger}` });
    const cpu = sampleCpuTime(web);
    await app.request("POST", `${composer}/value`, { text: ENTER });
    await until(
      "the stamped answer",
      async () => {
        const state = await app.script(`return (${probeState})();`);
        return state && state.seen >= chunks && state.pending === 0;
      },
      { timeout: STREAM_TIMEOUT_MS, every: 200 },
    ).catch(() => {}); // a stream that never completes is reported by its count of chunks seen
    const results = await app.script("return window.__chatStreamProbe.results();");
    return { shownMs, pssKiB, ...results, cpuMs: cpu.stop(results.span.from, results.span.to) };
  } finally {
    await app.stop();
  }
}
