import { afterEach, describe, expect, it, vi } from "vitest";
import { readApprovalLevel, storeApprovalLevel } from "./approvalLevelStore";
import { takeFirstMessage } from "./firstMessageHandoff";

afterEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe("approval level", () => {
  it.each([
    [null, "all"],
    ["ask", "ask"],
    ["reads", "reads"],
    ["all", "all"],
    ["sometimes", "ask"],
    ["", "ask"],
    ["ALL", "ask"],
  ])("stored %s reads as %s", (stored, expected) => {
    if (stored !== null) localStorage.setItem("orvia.chat.approvalLevel", stored);
    expect(readApprovalLevel()).toBe(expected);
  });

  it("reads as ask when storage throws", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(readApprovalLevel()).toBe("ask");
  });

  it("stores the chosen level and survives storage that refuses writes", () => {
    storeApprovalLevel("reads");
    expect(localStorage.getItem("orvia.chat.approvalLevel")).toBe("reads");
    expect(readApprovalLevel()).toBe("reads");

    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => storeApprovalLevel("all")).not.toThrow();
    expect(readApprovalLevel()).toBe("reads");
  });
});

describe("first-message handoff", () => {
  it("is read once, trimmed, and only for its own thread", () => {
    sessionStorage.setItem("orvia:first-message:t1", "  summarise my week \n");
    sessionStorage.setItem("orvia:first-message:t2", "other");
    expect(takeFirstMessage("t1")).toBe("summarise my week");
    expect(takeFirstMessage("t1")).toBeNull();
    expect(sessionStorage.getItem("orvia:first-message:t2")).toBe("other");
  });

  it("treats a blank message as none and still removes it", () => {
    sessionStorage.setItem("orvia:first-message:t1", "   ");
    expect(takeFirstMessage("t1")).toBeNull();
    expect(sessionStorage.getItem("orvia:first-message:t1")).toBeNull();
  });

  it("is none when storage throws", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(takeFirstMessage("t1")).toBeNull();
  });
});
