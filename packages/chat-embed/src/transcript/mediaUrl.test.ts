import { describe, expect, it } from "vitest";
import { messageCopyText } from "./copyText";
import { linkKind, urlForLog } from "./externalLink";
import { assistant, text, tool } from "./messageFixtures";
import { isAllowedMediaUrl } from "./mediaUrl";

const PAGE = "https://studio.test/c/1";
const GATEWAY = ["https://gw.test"];

describe("media URL rule", () => {
  it.each([
    ["/assets/a.png", true],
    ["https://studio.test/x.png", true],
    ["https://gw.test/chat/attachments/1", true],
    ["https://gw.test.evil.test/a.png", false],
    ["http://gw.test/a.png", false],
    ["https://tracker.test/pixel.gif", false],
    ["//tracker.test/pixel.gif", false],
    ["data:image/png;base64,AAAA", false],
  ])("%s → %s", (url, allowed) => {
    expect(isAllowedMediaUrl(url, GATEWAY, PAGE)).toBe(allowed);
  });
});

describe("messageCopyText", () => {
  it("joins text parts with a blank line and turns outside images into links", () => {
    const message = assistant([
      text("See ![chart](https://tracker.test/c.png \"Chart\") and ![logo](/logo.png)"),
      tool("a_b", "1"),
      text("   "),
      text("![gw](<https://gw.test/i.png>)"),
    ]);
    expect(messageCopyText(message, GATEWAY, PAGE)).toBe(
      'See [chart](https://tracker.test/c.png "Chart") and ![logo](/logo.png)\n\n![gw](<https://gw.test/i.png>)',
    );
  });
});

describe("links", () => {
  it.each([
    ["#top", "fragment"],
    ["/c/2", "same-origin"],
    ["https://studio.test/x", "same-origin"],
    ["https://example.test/x", "external"],
  ])("%s is %s", (href, kind) => {
    expect(linkKind(href, PAGE)).toBe(kind);
  });

  it("logs only origin and path", () => {
    expect(urlForLog("https://x.test/a/b?token=secret#frag")).toBe("https://x.test/a/b");
    expect(urlForLog("not a url")).toBe("(unparseable url)");
  });
});
