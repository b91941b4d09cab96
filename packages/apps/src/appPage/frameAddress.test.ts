import { describe, expect, it } from "vitest";
import { frameAddress } from "./frameAddress";

const BASE = "https://127.0.0.1:47803/apps/5e0c2a47-8b1d-4f93-a6e2-7d4c1b9f3a20/v3/";

describe("frame address", () => {
  it.each<[string, string, string, string | null]>([
    ["the entry under the base", BASE, "index.html", BASE + "index.html#orvia-theme=light"],
    ["a nested entry", BASE, "pages/main.html", BASE + "pages/main.html#orvia-theme=light"],
    ["an entry's own fragment is replaced", BASE, "index.html#top", BASE + "index.html#orvia-theme=light"],
    ["a query is kept", BASE, "index.html?x=1", BASE + "index.html?x=1#orvia-theme=light"],
    ["a climbing entry on the same origin", BASE, "../../other/index.html", "https://127.0.0.1:47803/apps/other/index.html#orvia-theme=light"],
    ["plain http", BASE.replace("https:", "http:"), "index.html", null],
    ["an upper-case scheme is not https://", BASE.replace("https:", "HTTPS:"), "index.html", null],
    ["a relative base", "/apps/x/v1/", "index.html", null],
    ["an empty base", "", "index.html", null],
    ["an absolute entry elsewhere", BASE, "https://evil.example/index.html", null],
    ["a protocol-relative entry", BASE, "//evil.example/index.html", null],
    ["a different port", BASE, "https://127.0.0.1:1/index.html", null],
    ["a javascript entry", BASE, "javascript:alert(1)", null],
    ["a data entry", BASE, "data:text/html,<p>", null],
    ["a base that is not a URL", "https://", "index.html", null],
  ])("%s", (_, cdnBase, entryPath, address) => {
    expect(frameAddress({ cdnBase, entryPath }, "light")).toBe(address);
  });

  it("carries the theme it is given", () => {
    expect(frameAddress({ cdnBase: BASE, entryPath: "index.html" }, "dark")).toBe(BASE + "index.html#orvia-theme=dark");
  });
});
