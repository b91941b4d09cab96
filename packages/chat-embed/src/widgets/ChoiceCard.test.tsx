import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { assistant, tool } from "../transcript/messageFixtures";
import type { MessageStatus } from "../transcript/messageStatus";
import { renderWithCardContexts, testCardContexts } from "../transcript/testCardContexts";
import type { ToolPart } from "../transcript/toolParts";
import type { WidgetActions } from "../view/widgetActions";
import { ChoiceCard } from "./ChoiceCard";

afterEach(cleanup);

const input = {
  question: "Which environment?",
  context: "Both are ready.",
  options: [{ label: "Staging", hint: "safe first" }, { label: "Production" }],
};
const offered = tool("ask_user", "c1", { state: "output-available", input, output: { shown: true } });

function renderChoice(part: ToolPart, status: MessageStatus = "complete", widgets: Partial<WidgetActions> = {}) {
  const contexts = testCardContexts({ widgets });
  renderWithCardContexts(<ChoiceCard message={assistant([part])} part={part} status={status} />, contexts);
  return contexts.widgets;
}

describe("ChoiceCard", () => {
  it("sends an option's label as the next message and focuses the composer for something else", () => {
    const widgets = renderChoice(offered);
    const staging = screen.getByRole("button", { name: "Staging" });
    expect(staging.getAttribute("title")).toBe("Staging: safe first");
    fireEvent.click(staging);
    expect(widgets.sendText).toHaveBeenCalledWith("Staging");
    fireEvent.click(screen.getByRole("button", { name: "Something else" }));
    expect(widgets.focusComposer).toHaveBeenCalled();
  });

  it("marks the option the user sent and disables every button", () => {
    renderChoice(offered, "complete", { nextUserText: () => " Production " });
    expect(screen.getByRole("button", { name: "Production" }).getAttribute("aria-pressed")).toBe("true");
    for (const button of screen.getAllByRole("button")) expect(button).toHaveProperty("disabled", true);
  });

  it.each<[string, ToolPart, MessageStatus, Partial<WidgetActions>]>([
    ["while the call streams", tool("ask_user", "c1", { state: "input-streaming", input }), "running", {}],
    ["while the thread runs", offered, "complete", { running: () => true }],
    ["in a read-only view", offered, "complete", { sendText: null }],
  ])("keeps its buttons disabled %s", (_name, part, status, widgets) => {
    renderChoice(part, status, widgets);
    expect(screen.getByRole("button", { name: "Staging" })).toHaveProperty("disabled", true);
  });

  it.each<[string, ToolPart, MessageStatus]>([
    ["a failed call", tool("ask_user", "c1", { state: "output-error", input, errorText: "boom" }), "complete"],
    ["a call that ended without a result", tool("ask_user", "c1", { state: "input-available", input }), "complete"],
    ["one option", tool("ask_user", "c1", { state: "output-available", input: { ...input, options: [{ label: "A" }] }, output: {} }), "complete"],
  ])("falls back to the generic card for %s", (_name, part, status) => {
    renderChoice(part, status);
    expect(screen.queryByText("Which environment?")).toBeNull();
    expect(screen.getByText("ask_user")).toBeTruthy();
  });
});
