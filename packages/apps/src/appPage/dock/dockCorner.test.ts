import { describe, expect, it } from "vitest";
import { clampInside, readCorner, snapCorner, storeCorner } from "./dockCorner";

const body = { width: 1000, height: 800 };
const menu = { width: 200, height: 100 };

describe("dock corner", () => {
  it.each([
    // centre (100, 50): upper left
    [{ left: 0, top: 0 }, "tl"],
    // centre (899, 50): right of the middle
    [{ left: 799, top: 0 }, "tr"],
    // centre (100, 450): below the middle
    [{ left: 0, top: 400 }, "bl"],
    [{ left: 700, top: 600 }, "br"],
    // centre exactly on the middle lines counts as bottom and right
    [{ left: 400, top: 350 }, "br"],
    [{ left: 399, top: 349 }, "tl"],
  ])("snaps a menu at %o to %s", (position, corner) => {
    expect(snapCorner(position, menu, body)).toBe(corner);
  });

  it.each([
    [{ left: -50, top: -20 }, { left: 6, top: 6 }],
    [{ left: 900, top: 790 }, { left: 794, top: 694 }],
    [{ left: 300, top: 200 }, { left: 300, top: 200 }],
  ])("keeps a menu dragged to %o 6 px inside the body", (position, clamped) => {
    expect(clampInside(position, menu, body)).toEqual(clamped);
  });

  it("pins a menu larger than the body to its top left inset", () => {
    expect(clampInside({ left: 50, top: 50 }, { width: 1200, height: 900 }, body)).toEqual({ left: 6, top: 6 });
  });

  it.each([
    ["bl", "bl"],
    [null, "tr"],
    ["middle", "tr"],
    ["BL", "tr"],
  ])("reads a stored %s as %s", (stored, corner) => {
    const storage = { getItem: (key: string) => (key === "orvia.apps.dockCorner.app-1" ? stored : "tl") };
    expect(readCorner(storage, "app-1")).toBe(corner);
  });

  it("counts a storage that throws as nothing stored, and survives writing to it", () => {
    const refusing = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("quota");
      },
    };
    expect(readCorner(refusing, "app-1")).toBe("tr");
    expect(() => storeCorner(refusing, "app-1", "bl")).not.toThrow();
  });

  it("stores the corner under the app's own key", () => {
    const written = new Map<string, string>();
    storeCorner({ setItem: (key, value) => written.set(key, value) }, "app-2", "bl");
    expect([...written]).toEqual([["orvia.apps.dockCorner.app-2", "bl"]]);
  });
});
