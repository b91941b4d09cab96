import { describe, expect, it } from "vitest";
import { legacyRedirect } from "./legacyRedirect";

describe("legacy redirect", () => {
  it.each([
    [{ pathname: "/inbox", search: "", hash: "" }, "/agents/inbox"],
    [{ pathname: "/inbox/", search: "?run=7&x=1", hash: "#item-3" }, "/agents/inbox?run=7&x=1#item-3"],
    [{ pathname: "/inbox/x", search: "", hash: "" }, null],
    [{ pathname: "/inbox//", search: "", hash: "" }, null],
    [{ pathname: "/", search: "", hash: "" }, null],
    [{ pathname: "/index.html", search: "?tab=x", hash: "#end" }, "/?tab=x#end"],
    [{ pathname: "/c/index.html", search: "", hash: "" }, null],
    [{ pathname: "/constructor", search: "", hash: "" }, null],
  ])("%j → %s", (location, target) => {
    expect(legacyRedirect(location)).toBe(target);
  });
});
