import { GatewayRequestError } from "@orvia-studio/sdk";
import { act, cleanup, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApprovalNotReadyError, type ApprovalDecisionOptions } from "../client";
import { ApprovalRequest } from "./ApprovalRequest";
import { ApprovalSlotContext } from "./approvalSlot";
import { assistant, tool, waitingTool } from "./messageFixtures";
import { renderWithCardContexts, testCardContexts } from "./testCardContexts";
import type { MessagePart, ToolPart } from "./toolParts";

afterEach(cleanup);

const call = waitingTool("jira_create_issue", "c1", { project: "OPS", text: "Disk is full" }, { id: "ap1" });

function renderRequest(part: ToolPart = call, extraParts: MessagePart[] = [], contexts = testCardContexts()) {
  const message = assistant([part, ...extraParts]);
  return renderWithCardContexts(<ApprovalRequest message={message} part={part} toolName="jira_create_issue" />, contexts);
}

const approveButton = () => screen.getByRole("button", { name: "Approve & Run" });

describe("approval card", () => {
  it("shows what the call will do and approves it", async () => {
    const { contexts } = renderRequest();
    expect(screen.getByText("Waiting for your decision below")).toBeTruthy();
    const card = screen.getByRole("group", { name: "Approval needed" });
    expect(document.activeElement).toBe(card);
    expect(within(card).getByText("Create issue")).toBeTruthy();
    expect(within(card).getByText("Disk is full")).toBeTruthy();
    expect(within(card).getByText("project").nextSibling?.textContent).toBe("OPS");
    expect(card.querySelector("img")?.getAttribute("src")).toBe("https://gw.test/assets/connector-jira.svg");
    await userEvent.click(approveButton());
    expect(contexts.approvals.resolveApproval).toHaveBeenCalledWith("ap1", true, undefined, undefined, expect.any(Object));
    expect(contexts.approvals.recordApproval).toHaveBeenCalledWith("ap1", true, undefined);
    expect(contexts.approvals.decisionGuards.inFlight.get("c1")).toBeUndefined();
  });

  it("asks for an optional reason before rejecting", async () => {
    const { contexts } = renderRequest();
    await userEvent.click(screen.getByRole("button", { name: "Reject…" }));
    expect(contexts.approvals.resolveApproval).not.toHaveBeenCalled();
    const field = screen.getByPlaceholderText("Add a reason (optional)…");
    await userEvent.type(field, "  wrong project  ");
    await userEvent.click(screen.getByRole("button", { name: "Reject" }));
    expect(contexts.approvals.resolveApproval).toHaveBeenCalledWith("ap1", false, "wrong project", undefined, expect.any(Object));
    expect(contexts.approvals.recordApproval).toHaveBeenCalledWith("ap1", false, "wrong project");
  });

  it.each([
    ["Enter approves", async () => userEvent.keyboard("{Enter}"), true, undefined],
    ["Escape rejects", async () => userEvent.keyboard("{Escape}"), false, undefined],
    [
      "Enter rejects once the reason field shows",
      async () => {
        await userEvent.click(screen.getByRole("button", { name: "Reject…" }));
        await userEvent.keyboard("later{Enter}");
      },
      false,
      "later",
    ],
  ])("keyboard: %s", async (_name, keys, approved, reason) => {
    const { contexts } = renderRequest();
    await keys();
    expect(contexts.approvals.resolveApproval).toHaveBeenCalledTimes(1);
    expect(contexts.approvals.recordApproval).toHaveBeenCalledWith("ap1", approved, reason);
  });

  it("keeps the saving line after the gateway stays not ready, and lets the user decide again", async () => {
    const contexts = testCardContexts({
      approvals: {
        resolveApproval: vi.fn(async (...args: unknown[]) => {
          (args[4] as ApprovalDecisionOptions).onNotReady?.();
          throw new ApprovalNotReadyError();
        }),
      },
    });
    renderRequest(call, [], contexts);
    await userEvent.click(approveButton());
    expect(screen.getByRole("status").textContent).toBe("Orvia is still saving this step. Try again in a moment.");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(contexts.approvals.recordApproval).not.toHaveBeenCalled();
    expect(contexts.approvals.decisionGuards.decided.has("c1")).toBe(false);
    expect(approveButton().hasAttribute("disabled")).toBe(false);
    await userEvent.click(approveButton());
    expect(contexts.approvals.resolveApproval).toHaveBeenCalledTimes(2);
  });

  it.each([
    [new Error("You cannot approve this"), "You cannot approve this"],
    [new Error(""), "Approval failed"],
  ])("shows a failed decision's message (%s)", async (failure, shown) => {
    const contexts = testCardContexts({ approvals: { resolveApproval: vi.fn(async () => Promise.reject(failure)) } });
    renderRequest(call, [], contexts);
    await userEvent.click(approveButton());
    expect(screen.getByRole("alert").textContent).toBe(shown);
    expect(contexts.approvals.decisionGuards.inFlight.get("c1")).toBeUndefined();
    expect(approveButton().hasAttribute("disabled")).toBe(false);
  });

  it("reads the thread back when the gateway says the approval expired", async () => {
    const expired = new GatewayRequestError("approval expired", 409, "approval_expired");
    const contexts = testCardContexts({ approvals: { resolveApproval: vi.fn(async () => Promise.reject(expired)) } });
    renderRequest(call, [], contexts);
    await userEvent.click(approveButton());
    expect(contexts.runtime.reloadThread).toHaveBeenCalledOnce();
    expect(contexts.approvals.recordApproval).not.toHaveBeenCalled();
  });

  it("ignores a second decision while the first is in flight", async () => {
    let finish!: () => void;
    const contexts = testCardContexts({ approvals: { resolveApproval: vi.fn(() => new Promise<void>((resolve) => (finish = resolve))) } });
    renderRequest(call, [], contexts);
    await userEvent.click(approveButton());
    expect(approveButton().hasAttribute("disabled")).toBe(true);
    await userEvent.keyboard("{Escape}");
    expect(contexts.approvals.resolveApproval).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    expect(contexts.approvals.recordApproval).toHaveBeenCalledTimes(1);
  });

  it("approves an always-allowed tool once, on sight", async () => {
    const contexts = testCardContexts({ approvals: { isToolAlwaysAllowed: vi.fn((name: string) => name === "jira_create_issue") } });
    const first = renderRequest(call, [], contexts);
    await act(async () => undefined);
    first.unmount();
    renderRequest(call, [], contexts);
    await act(async () => undefined);
    expect(contexts.approvals.resolveApproval).toHaveBeenCalledTimes(1);
    expect(contexts.approvals.resolveApproval).toHaveBeenCalledWith("ap1", true, undefined, undefined, expect.any(Object));
  });

  it("with the gateway's reason: no automatic approval, no caret, and the reason acknowledged", async () => {
    const contexts = testCardContexts({ approvals: { isToolAlwaysAllowed: vi.fn(() => true) } });
    const reason = { type: "data-approval-reason", data: { approvalId: "ap1", reason: "run_code_taint" } } as MessagePart;
    renderRequest(call, [reason], contexts);
    await act(async () => undefined);
    expect(contexts.approvals.resolveApproval).not.toHaveBeenCalled();
    expect(screen.queryByRole("button", { name: "Approve options — always allow this tool" })).toBeNull();
    expect(screen.getByRole("note").textContent).toContain("This chat ran code over earlier results");
    expect(screen.getByText("Always allow does not cover this request.")).toBeTruthy();
    await userEvent.click(approveButton());
    expect(contexts.approvals.resolveApproval).toHaveBeenCalledWith("ap1", true, undefined, "run_code_taint", expect.any(Object));
  });

  it("the caret always allows the tool and approves", async () => {
    const { contexts } = renderRequest();
    expect(
      screen.getByText("Approvals apply once — use the caret to always allow this tool in every conversation."),
    ).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Approve options — always allow this tool" }));
    await userEvent.click(
      screen.getByRole("menuitem", { name: "Approve and always allow jira_create_issue in every conversation" }),
    );
    expect(contexts.approvals.allowToolAlways).toHaveBeenCalledWith("jira_create_issue");
    expect(contexts.approvals.recordApproval).toHaveBeenCalledWith("ap1", true, undefined);
  });

  it.each([
    ["a UUID interaction id", "0b6f3c2e-8d1a-4e6b-9c3f-1a2b3c4d5e6f", { interactionId: "0b6f3c2e-8d1a-4e6b-9c3f-1a2b3c4d5e6f" }],
    ["no usable interaction id", "int-7", { retryDelaysMs: [] }],
  ])("without an approval id, binds to the call with %s", async (_name, interactionId, expected) => {
    const part = tool("jira_create_issue", "c9", { state: "approval-requested", approval: { interactionId } });
    const { contexts } = renderRequest(part);
    await userEvent.click(approveButton());
    expect(contexts.approvals.resolveApproval).toHaveBeenCalledWith("c9", true, undefined, undefined, expect.objectContaining(expected));
    expect(contexts.approvals.recordApproval).toHaveBeenCalledWith("c9", true, undefined);
  });

  it("renders the card into the approval slot when there is one", () => {
    const slot = document.createElement("div");
    document.body.append(slot);
    renderWithCardContexts(
      <ApprovalSlotContext.Provider value={slot}>
        <ApprovalRequest message={assistant([call])} part={call} toolName="jira_create_issue" />
      </ApprovalSlotContext.Provider>,
    );
    expect(within(slot).getByRole("group", { name: "Approval needed" })).toBeTruthy();
    slot.remove();
  });
});
