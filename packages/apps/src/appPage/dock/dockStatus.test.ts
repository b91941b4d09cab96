import { describe, expect, it } from "vitest";
import { dockStatus, tabLabel, type DockState } from "./dockStatus";

const calm: DockState = { alertCount: 0, hasDraft: false, previewLabel: null, appName: "Quarter Close" };

describe("dock tab", () => {
  it.each<[Partial<DockState>, string, string]>([
    [{}, "neutral", "Quarter Close"],
    [{ previewLabel: "Viewing v2" }, "preview", "Viewing v2"],
    [{ hasDraft: true, previewLabel: "You are seeing the newest changes" }, "draft", "Changes nobody else can see"],
    [{ alertCount: 1, hasDraft: true, previewLabel: "Viewing v2" }, "error", "Something needs attention"],
  ])("%o gives status %s labelled %s", (change, status, label) => {
    const state = { ...calm, ...change };
    expect(dockStatus(state)).toBe(status);
    expect(tabLabel(state)).toBe(label);
  });
});
