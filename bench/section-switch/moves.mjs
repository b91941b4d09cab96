// The warm moves themselves, the same for both engines: `evaluate(expression)` runs an expression
// in whatever page the engine shows and answers its value.
import { readFileSync } from "node:fs";
import { until } from "../../tests/e2e/desktop/harness.mjs";

export const paintProbe = readFileSync(new URL("./paint-probe.js", import.meta.url), "utf8");
export const snapshotSource = readFileSync(new URL("./snapshot.js", import.meta.url), "utf8");
const MOVE_TIMEOUT_MS = 20_000;
const ATTEMPTS = 5;

// The keys under which the desktop window keeps a thread's snapshot for its next load.
const SNAPSHOT_KEYS = `Object.keys(sessionStorage).filter((key) => key.startsWith("orvia.route-snapshot:"))`;

// Leaves the page as a link would (from a task of its own, so the call returns first). With
// `dropSnapshot`, whatever snapshot the page keeps is dropped as it is left (after the page's own
// pagehide work), so the destination draws from its live render alone.
async function leaveFor(evaluate, url, { dropSnapshot = false } = {}) {
  const previousOrigin = await evaluate("performance.timeOrigin");
  if (dropSnapshot) {
    await evaluate(
      `(addEventListener("pagehide", () => ${SNAPSHOT_KEYS}.forEach((key) => sessionStorage.removeItem(key))), true)`,
    );
  }
  // The page may unload before the call's answer is delivered: the move has started all the same.
  await evaluate(`(setTimeout(() => location.assign(${JSON.stringify(url)})), true)`).catch(() => undefined);
  return previousOrigin;
}

// The probe's figures of one move (paint-probe.js): navigation start → the destination's content
// painted, and the page's marks. A move whose content was already painted when the probe arrived is
// made again, up to five times.
export async function appMove(evaluate, url, chatMarker, options) {
  for (let attempt = 1; attempt <= ATTEMPTS; attempt += 1) {
    const previousOrigin = await leaveFor(evaluate, url, options);
    const state = await until(
      `the content of ${url}`,
      async () => {
        const probe = await evaluate(`(${paintProbe})(${JSON.stringify(chatMarker)}, ${previousOrigin})`).catch(() => null);
        return probe && ["painted", "missed"].includes(probe.outcome) ? probe : null;
      },
      { timeout: MOVE_TIMEOUT_MS, every: 5 },
    );
    if (state.outcome === "painted") return state;
  }
  return { outcome: "missed", marks: {} }; // printed as "—", left out of the medians
}

// Navigation start → first contentful paint of a static page, in ms: the whole page is in its first
// painted frame, as there is no script to add anything later.
export async function snapshotMove(evaluate, url) {
  const previousOrigin = await leaveFor(evaluate, url);
  return until(
    `the first paint of ${url}`,
    () =>
      evaluate(
        `performance.timeOrigin !== ${previousOrigin} &&
         (performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? false)`,
      ).catch(() => false),
    { timeout: MOVE_TIMEOUT_MS, every: 5 },
  );
}

// `rounds` of moves to each destination, after one unmeasured visit to each fills the caches.
export async function warmMoves(move, destinations, rounds) {
  for (const destination of destinations) await move(destination);
  const samples = destinations.map(() => []);
  for (let round = 0; round < rounds; round += 1) {
    for (const [index, destination] of destinations.entries()) samples[index].push(await move(destination));
  }
  return samples;
}
