import markup from "../index.html?raw";

// Loads the real root document body into the test DOM, so tests break when the markup and code drift apart.
export function loadShellDocument(): Document {
  const parsed = new DOMParser().parseFromString(markup, "text/html");
  document.documentElement.removeAttribute("data-theme");
  document.documentElement.removeAttribute("style");
  document.body.className = parsed.body.className;
  document.body.removeAttribute("data-nav");
  document.body.innerHTML = parsed.body.innerHTML;
  return document;
}
