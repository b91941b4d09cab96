import { act, renderHook } from "@testing-library/react";
import type { ApprovalMode, ChatThread } from "@orvia-studio/chat-embed";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useApprovalLevel } from "./useApprovalLevel";

type Approval = ReturnType<typeof useApprovalLevel>;

function setUp() {
  const refusals: Array<(error: Error) => void> = [];
  const setThreadApprovalMode = vi.fn(
    (_threadId: string, _level: ApprovalMode) => new Promise<ChatThread>((_, reject) => refusals.push(reject)),
  );
  const reportError = vi.fn();
  const hook = renderHook(() => useApprovalLevel({ setThreadApprovalMode }, reportError));
  const run = async (step: (approval: Approval) => void) => act(async () => step(hook.result.current));
  const refuse = async (index: number, error = new Error("500")) => act(async () => refusals[index]!(error));
  return { hook, run, refuse, setThreadApprovalMode, reportError };
}

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

describe("approval level", () => {
  it.each<[string, (approval: Approval) => void, ApprovalMode]>([
    ["nothing came since: the choice is taken back", () => {}, "reads"],
    ["a newer choice came since: it stays", (approval) => approval.choose("ask"), "ask"],
    ["another thread was opened since: its level stays", (approval) => approval.threadOpened("t2", { approvalMode: "ask" }), "ask"],
    ["a new chat was started since: the stored level stays", (approval) => approval.newChatStarted(), "all"],
  ])("a refused save when %s", async (_, since, expected) => {
    const { hook, run, refuse } = setUp();
    await run((approval) => approval.threadOpened("t1", { approvalMode: "reads" }));
    await run((approval) => approval.choose("all"));
    await run(since);
    await refuse(0);
    expect(hook.result.current.level).toBe(expected);
  });

  it("saves a choice on the open thread, stores it, and reports a refusal's error", async () => {
    const { hook, run, refuse, setThreadApprovalMode, reportError } = setUp();
    await run((approval) => approval.threadOpened("t1", {}));
    expect(hook.result.current.level).toBe("ask");
    await run((approval) => approval.choose("reads"));
    expect(setThreadApprovalMode).toHaveBeenCalledExactlyOnceWith("t1", "reads");
    expect(localStorage.getItem("orvia.chat.approvalLevel")).toBe("reads");
    const refusal = new Error("401");
    await refuse(0, refusal);
    expect(reportError).toHaveBeenCalledExactlyOnceWith(refusal);
    expect(localStorage.getItem("orvia.chat.approvalLevel")).toBe("ask");
  });

  it("saves nothing for a new chat until its thread exists, then only a level that differs", async () => {
    const { run, setThreadApprovalMode } = setUp();
    await run((approval) => approval.choose("reads"));
    expect(setThreadApprovalMode).not.toHaveBeenCalled();
    await run((approval) => {
      expect(approval.levelForNewThread(undefined)).toBe("reads");
    });
    await run((approval) => approval.threadCreated({ id: "t1" }));
    expect(setThreadApprovalMode).not.toHaveBeenCalled();
    await run((approval) => approval.choose("all"));
    expect(setThreadApprovalMode).toHaveBeenCalledExactlyOnceWith("t1", "all");
  });
});
