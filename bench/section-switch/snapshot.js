// Runs in a rendered page and answers a static snapshot of it: the same markup with its styles
// inlined into one style element, without any script, so the engine only parses, styles and paints.
() => {
  const page = document.documentElement.cloneNode(true);
  page.querySelectorAll("script, style, link[rel='stylesheet'], link[rel='modulepreload']").forEach((el) => el.remove());
  const sheets = [...document.styleSheets, ...document.adoptedStyleSheets];
  const style = document.createElement("style");
  style.textContent = sheets.map((sheet) => [...sheet.cssRules].map((rule) => rule.cssText).join("\n")).join("\n");
  page.querySelector("head").append(style);
  return `<!doctype html>\n${page.outerHTML}`;
}
