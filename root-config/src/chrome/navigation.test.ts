import { describe, expect, it } from "vitest";
import { loadShellDocument } from "../testing/shellDocument";
import { markActiveLink, updateNewChatVisibility } from "./navigation";

const current = (doc: Document) =>
  [...doc.querySelectorAll("[aria-current=page]")].map((element) => element.getAttribute("href"));

describe("active link and New Chat visibility on the real markup", () => {
  it.each([
    ["/apps/abc", ["/apps"], false],
    ["/connections", ["/connections"], false],
    ["/c/9", ["/"], false],
    ["/builder/new", ["/builder"], true],
    ["/foo", [], false],
  ])("%s marks %j, New Chat hidden=%s", (pathname, marked, hidden) => {
    const doc = loadShellDocument();
    markActiveLink(doc, "/home");
    markActiveLink(doc, pathname);
    updateNewChatVisibility(doc, pathname);
    expect(current(doc)).toEqual(marked);
    expect(doc.querySelector<HTMLElement>("[data-shell-new-chat]")!.hidden).toBe(hidden);
  });
});
