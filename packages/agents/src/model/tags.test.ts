import { describe, expect, it } from "vitest";
import shared from "../../../../tests/cases/tag-identity.json";
import { canonicalTagList, sameTagLists, tagIdentityKey, tagShownForm } from "./tags";

describe("tag identity, shared with the gateway", () => {
  it.each(shared.identity)("$tag", ({ tag, key, shown }) => {
    expect(tagIdentityKey(tag)).toBe(key);
    expect(tagShownForm(tag)).toBe(shown);
  });

  it.each(shared.lists)("$name", ({ input, canonical }) => {
    expect(canonicalTagList(input)).toEqual(canonical);
  });
});

describe("tag lists", () => {
  it("treats Month-End, month end and MONTH_END as one tag shown as typed first", () => {
    expect(canonicalTagList(["Month-End", "month end", "MONTH_END"])).toEqual(["Month-End"]);
    expect(sameTagLists(["month end", "Ops"], ["ops", "MONTH_END"])).toBe(true);
    expect(sameTagLists(["ops"], ["ops", "sales"])).toBe(false);
  });

  it("drops tags whose key is empty", () => {
    expect(canonicalTagList(["---", "  ", "ok"])).toEqual(["ok"]);
  });
});
