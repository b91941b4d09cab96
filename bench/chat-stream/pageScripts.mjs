// Page-side helpers shared by both engines, as sources to evaluate in the page.
import { readFileSync } from "node:fs";

export const probeSource = readFileSync(new URL("./probe.js", import.meta.url), "utf8");

// True once the transcript shows `marker` (the last stored message's text), or, for an empty chat,
// once the composer is there.
export const transcriptShown = `(marker) => {
  if (!document.querySelector(".ochat-composer__input")) return false;
  if (!marker) return true;
  return document.querySelector(".ochat-viewport")?.textContent.includes(marker) ?? false;
}`;

// Resolves once the page went a second without DOM changes (at most 20 s).
export const pageQuiet = `() => new Promise((resolve) => {
  let timer = setTimeout(done, 1000);
  const observer = new MutationObserver(() => {
    clearTimeout(timer);
    timer = setTimeout(done, 1000);
  });
  const limit = setTimeout(done, 20000);
  function done() {
    observer.disconnect();
    clearTimeout(limit);
    resolve(true);
  }
  observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
})`;

export const probeState = `() => {
  const probe = window.__chatStreamProbe;
  return probe ? probe.progress() : null;
}`;
