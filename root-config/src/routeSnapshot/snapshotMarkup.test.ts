import { describe, expect, it } from "vitest";
import { FROM_BOTTOM_ATTRIBUTE, captureScreen, inertMarkup } from "./snapshotMarkup";

const markupOf = (html: string) => {
  const holder = document.createElement("div");
  holder.append(inertMarkup(document, html));
  return holder.innerHTML;
};

describe("inertMarkup", () => {
  it.each([
    ["a script", `<p>a</p><script>window.ran = 1</script>`, `<p>a</p>`],
    ["a style element", `<style>p { color: red }</style><p>a</p>`, `<p>a</p>`],
    ["event handlers", `<img src="x" onerror="window.ran = 1"><p onclick="x()">a</p>`, `<img><p>a</p>`],
    ["style attributes", `<p style="background: url(https://tracker.example/)">a</p>`, `<p>a</p>`],
    ["links and their targets", `<a href="javascript:alert(1)" target="_blank" class="md">a</a>`, `<a class="md">a</a>`],
    ["frames and embeds", `<iframe src="/x"></iframe><object data="/x"></object><embed src="/x"><p>a</p>`, `<p>a</p>`],
    ["ids, names and tab stops", `<button id="single-spa-application:x" name="n" tabindex="0" type="button">b</button>`, `<button type="button">b</button>`],
    ["custom elements (their definition would run)", `<bw-tile data-x="1"><p>a</p></bw-tile><p>b</p>`, `<p>b</p>`],
    [
      "SVG animation that could rewrite an attribute",
      `<svg><a><set attributeName="href" to="javascript:alert(1)"></set><text>t</text></a></svg>`,
      `<svg><a><text>t</text></a></svg>`,
    ],
    ["an icon from another document", `<svg><use href="https://x.example/s.svg#i"></use></svg>`, `<svg><use></use></svg>`],
  ])("drops %s", (_, html, kept) => {
    expect(markupOf(html)).toBe(kept);
  });

  it("keeps what the transcript is drawn with: classes, data and aria attributes, sprite icons, SVG shapes", () => {
    const html =
      `<div class="ochat-message" data-role="assistant" aria-label="Answer"><svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor">` +
      `<use href="#icon-chat"></use><path d="M3 3h18"></path></svg><table><tbody><tr><td colspan="2">x</td></tr></tbody></table></div>`;
    expect(markupOf(html)).toBe(html);
  });

  it("runs nothing and loads nothing while it parses", () => {
    const fragment = inertMarkup(document, `<img src="/never-loaded.png" onerror="window.parsedRan = true">`);
    expect((window as { parsedRan?: boolean }).parsedRan).toBeUndefined();
    expect(fragment.querySelector("img")?.hasAttribute("src")).toBe(false);
  });
});

describe("captureScreen", () => {
  it("takes the module's markup without the rows scrolled out above the view, and the head's module styles", () => {
    document.head.innerHTML = `<style id="orvia-chat-styles">.ochat-viewport { overflow: auto }</style><style>.page {}</style>`;
    const root = document.createElement("div");
    root.innerHTML = `<div id="single-spa-application:chat"><div class="ochat-viewport"><p>1</p><p>2</p><p>3</p></div></div>`;
    document.body.replaceChildren(root);
    const viewport = root.querySelector<HTMLElement>(".ochat-viewport")!;
    const rows = [...viewport.children];
    // Rows 1 and 2 lie above the viewport's top (100), row 3 straddles it.
    Object.defineProperties(viewport, { scrollTop: { value: 250 }, scrollHeight: { value: 400 } });
    viewport.getBoundingClientRect = () => ({ top: 100 }) as DOMRect;
    rows.forEach((row, index) => (row.getBoundingClientRect = () => ({ bottom: [40, 100, 180][index] }) as DOMRect));

    const { html, css } = captureScreen(document, root);
    expect(html).toBe(
      `<div id="single-spa-application:chat"><div class="ochat-viewport" ${FROM_BOTTOM_ATTRIBUTE}="150"><p>3</p></div></div>`,
    );
    expect(css).toBe(".ochat-viewport { overflow: auto }\n.page {}");
    expect(viewport.children).toHaveLength(3);
  });
});
