import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { assistant, doneTool, tool } from "./messageFixtures";
import type { MessageStatus } from "./messageStatus";
import { renderWithCardContexts } from "./testCardContexts";
import { ToolCallCard } from "./ToolCallCard";
import type { ToolPart } from "./toolParts";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const card = (part: ToolPart, status: MessageStatus) => (
  <ToolCallCard message={assistant([part])} part={part} status={status} />
);

describe("ToolCallCard", () => {
  it.each<[string, ToolPart, MessageStatus, string, string[]]>([
    [
      "rejected with a reason",
      tool("mail_send", "1", { state: "output-denied", approval: { id: "p", approved: false, reason: "wrong person" } }),
      "complete",
      "mail_sendRejected by you · not run",
      ["Your reason", "wrong person"],
    ],
    [
      "failed with an error",
      tool("mail_send", "2", { state: "output-error", input: { to: "a" }, errorText: "mailbox full" }),
      "complete",
      "mail_sendTool call failed",
      ["mailbox full", '{ "to": "a" }'],
    ],
    [
      "complete with a result object",
      doneTool("jira_get", "3", { key: "OPS-1", title: "Disk" }),
      "complete",
      'jira_get{"key":"OPS-1","title":"Disk"}',
      ["{}", "View result"],
    ],
  ])("%s", (_name, part, status, row, expanded) => {
    renderWithCardContexts(card(part, status));
    const button = screen.getByRole("button");
    expect(button.textContent).toBe(row);
    fireEvent.click(button);
    for (const textShown of expanded) expect(screen.getByText(textShown)).toBeTruthy();
  });

  it("does not expand a rejection without a reason", () => {
    renderWithCardContexts(card(tool("a_b", "4", { state: "output-denied", approval: { id: "p", approved: false } }), "complete"));
    expect(screen.queryByRole("button")).toBeNull();
    expect(screen.getByText("Rejected by you · not run")).toBeTruthy();
  });

  it("counts streamed argument characters, then shows how long the call ran", () => {
    vi.useFakeTimers();
    const streaming = tool("docs_write", "5", { state: "input-streaming", rawInput: "x".repeat(1234) });
    const { rerender } = renderWithCardContexts(card(streaming, "running"));
    expect(screen.getByRole("status").textContent).toBe("docs_writeRunning… 1,234 characters");
    act(() => vi.advanceTimersByTime(2_340));
    rerender(card(doneTool("docs_write", "5", "Saved\nsecond line"), "running"));
    expect(screen.getByRole("button").textContent).toBe("docs_writeSaved2.3s");
  });
});
