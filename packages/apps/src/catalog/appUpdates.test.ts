import { describe, expect, it } from "vitest";
import { appFixture } from "../testing/appFixture";
import { pinnedAfter, pinnedRestored, withFields } from "./appUpdates";

const a = appFixture({ appId: "a", pinned: true });
const b = appFixture({ appId: "b", pinned: true });
const c = appFixture({ appId: "c", pinned: true });
const x = appFixture({ appId: "x" });

describe("optimistic pin changes", () => {
  it("appends a pin and restores the list exactly when it fails", () => {
    const after = pinnedAfter([a, b], x, true);
    expect(after.map((app) => [app.appId, app.pinned])).toEqual([["a", true], ["b", true], ["x", true]]);
    expect(pinnedRestored(after, [a, b], "x")).toEqual([a, b]);
  });

  it("puts an unpinned app back in its old place when the unpin fails", () => {
    const before = [a, b, c];
    const after = pinnedAfter(before, b, false);
    expect(after).toEqual([a, c]);
    expect(pinnedRestored(after, before, "b")).toEqual(before);
  });

  it("changes only the named app's fields", () => {
    expect(withFields([a, x], "x", { pinned: true })).toEqual([a, { ...x, pinned: true }]);
  });
});
