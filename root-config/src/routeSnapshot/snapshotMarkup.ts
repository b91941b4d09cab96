/**
 * How a rendered screen becomes a stored snapshot and back. The stored markup is our own serialised
 * DOM, but it comes back from storage, so it is parsed into an inert template and kept only as
 * presentation: no element that runs, loads or embeds anything, no attribute that carries script,
 * styles or an address, no id (the live page looks its elements up by id) and no custom element
 * (its definition would upgrade it and run).
 */

const DROPPED_ELEMENTS = new Set([
  "script",
  "style",
  "link",
  "meta",
  "base",
  "iframe",
  "frame",
  "frameset",
  "object",
  "embed",
  "template",
  "noscript",
  "slot",
  "canvas",
  "video",
  "audio",
  "source",
  "track",
  "foreignobject",
  // SVG animation elements can rewrite other attributes (an href among them) after insertion.
  "animate",
  "animatemotion",
  "animatetransform",
  "set",
  "discard",
  "image",
]);

const KEPT_ATTRIBUTES = new Set([
  "class",
  "role",
  "dir",
  "lang",
  "hidden",
  "open",
  "colspan",
  "rowspan",
  "start",
  "reversed",
  "type",
  "checked",
  "disabled",
  "selected",
  "readonly",
  "placeholder",
  "rows",
  "cols",
  "width",
  "height",
  "viewbox",
  "preserveaspectratio",
  "d",
  "fill",
  "fill-rule",
  "fill-opacity",
  "clip-rule",
  "stroke",
  "stroke-width",
  "stroke-linecap",
  "stroke-linejoin",
  "stroke-dasharray",
  "stroke-opacity",
  "opacity",
  "transform",
  "cx",
  "cy",
  "r",
  "rx",
  "ry",
  "x",
  "y",
  "x1",
  "y1",
  "x2",
  "y2",
  "points",
]);

/** Where a scrolled element stood: its content's height below the top of its visible area (px). */
export const FROM_BOTTOM_ATTRIBUTE = "data-snapshot-from-bottom";

function keptAttribute(element: Element, name: string, value: string): boolean {
  const lower = name.toLowerCase();
  if (KEPT_ATTRIBUTES.has(lower) || lower.startsWith("aria-") || lower.startsWith("data-")) return true;
  // An icon drawn from the page's own sprite.
  return (lower === "href" || lower === "xlink:href") && element.localName === "use" && value.startsWith("#");
}

/** Parses stored markup into a fragment that can only be looked at. */
export function inertMarkup(doc: Document, html: string): DocumentFragment {
  // A template's content belongs to a document without a window: nothing in it runs or loads.
  const template = doc.createElement("template");
  template.innerHTML = html;
  for (const element of [...template.content.querySelectorAll("*")]) {
    const tag = element.localName.toLowerCase();
    if (DROPPED_ELEMENTS.has(tag) || tag.includes("-")) {
      element.remove();
      continue;
    }
    for (const { name, value } of [...element.attributes]) {
      if (!keptAttribute(element, name, value)) element.removeAttribute(name);
    }
  }
  return template.content;
}

/**
 * Serialises what `root` shows: its children's markup, without what lies above the visible area of
 * a scrolled element (that is what keeps a long thread to its last screenful), and the styles the
 * page's modules injected into the head.
 */
export function captureScreen(doc: Document, root: HTMLElement): { html: string; css: string } {
  const html = [...root.children]
    .map((child) => {
      const copy = child.cloneNode(true) as Element;
      trimAboveView(doc, child, copy);
      return copy.outerHTML;
    })
    .join("");
  const css = [...doc.head.querySelectorAll("style")].map((style) => style.textContent).join("\n");
  return { html, css };
}

// Walks the live tree and its copy in step (the copy has the same shape), so that each scrolled
// element's children can be measured live and removed from the copy.
function trimAboveView(doc: Document, live: Element, copy: Element): void {
  const liveWalker = doc.createTreeWalker(live, NodeFilter.SHOW_ELEMENT);
  const copyWalker = doc.createTreeWalker(copy, NodeFilter.SHOW_ELEMENT);
  const hidden: Element[] = [];
  for (let node: Node | null = live; node; node = liveWalker.nextNode()) {
    const counterpart = node === live ? copy : copyWalker.nextNode();
    const element = node as Element;
    if (!(counterpart instanceof Element) || element.scrollTop <= 0) continue;
    counterpart.setAttribute(FROM_BOTTOM_ATTRIBUTE, String(element.scrollHeight - element.scrollTop));
    const top = element.getBoundingClientRect().top;
    [...element.children].forEach((child, index) => {
      const copyChild = counterpart.children[index];
      if (copyChild && child.getBoundingClientRect().bottom <= top) hidden.push(copyChild);
    });
  }
  for (const element of hidden) element.remove();
}
