import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ApprovalMode } from "../client";
import { TestRuntimeHost } from "../testing/TestRuntimeHost";
import { Composer } from "./Composer";
import { EmptyState, type EmptyStateProps } from "./EmptyState";
import { createSettingsHarness } from "./settingsHarness";

afterEach(cleanup);

function renderEmptyState(props: Partial<EmptyStateProps> = {}, level: ApprovalMode | null = "ask") {
  const send = vi.fn<EmptyStateProps["send"]>();
  const composer = <Composer running={props.running ?? false} variant="empty" send={send} attachments={null} />;
  const element = (
    <TestRuntimeHost running={props.running ?? false}>
      <EmptyState running={false} send={send} composer={composer} {...props} />
    </TestRuntimeHost>
  );
  const harness = createSettingsHarness(level ? { approvalLevel: level } : {});
  render(level ? <harness.SettingsHost>{element}</harness.SettingsHost> : element);
  return { send, user: userEvent.setup({ delay: null }) };
}

const LEDE = "Ask a question or start a task. Orvia can pull from Drive, Confluence, and Jira";

describe("EmptyState", () => {
  it.each([
    ["Ada Lovelace", "all" as const, "What can I help you with, Ada?", LEDE + ", and acts without pausing. You can change this anytime."],
    ["  Grace  ", "reads" as const, "What can I help you with, Grace?", LEDE + ", and checks with you before it writes or sends."],
    [undefined, "ask" as const, "What can I help you with?", LEDE + ", and checks with you before it writes or sends."],
    ["", null, "What can I help you with?", LEDE + "."],
  ])("greets %j at level %s", (userName, level, greeting, lede) => {
    renderEmptyState({ userName }, level);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(greeting);
    expect(screen.getByText(lede)).toBeTruthy();
    expect(screen.getByRole("textbox").getAttribute("placeholder")).toBe("Ask a question or describe a task…");
  });

  it("shows four starter cards; one fills the composer, another sends at once and clears it", async () => {
    vi.spyOn(Math, "random").mockReturnValue(0.99);
    const { send, user } = renderEmptyState();
    const cards = screen.getByRole("region", { name: "Try asking" }).querySelectorAll("button");
    expect(cards).toHaveLength(4);
    const input = screen.getByRole("textbox") as HTMLTextAreaElement;

    await user.click(screen.getByRole("button", { name: /Draft a team update/ }));
    expect(input.value).toBe("Draft a Slack update for my team summarizing these calls:");
    expect(document.activeElement).toBe(input);
    expect(send).not.toHaveBeenCalled();

    await user.click(screen.getByRole("button", { name: /Are any of my customers unhappy\?/ }));
    expect(send).toHaveBeenCalledExactlyOnceWith(
      "Search Salesforce and Gong for signs that any of my customers are unhappy, and tell me which accounts to look at first.",
      [],
    );
    expect(input.value).toBe("");
  });

  it("sends nothing from a card while a turn runs", async () => {
    vi.spyOn(Math, "random").mockReturnValue(0.99);
    const { send, user } = renderEmptyState({ running: true });
    await user.click(screen.getByRole("button", { name: /Catch me back up/ }));
    expect(send).not.toHaveBeenCalled();
  });

  it("uses the host's content and non-blank suggestions, each sending at once", async () => {
    const { send, user } = renderEmptyState({
      chrome: {
        emptyState: <p>Describe it, and Orvia drafts the skill</p>,
        suggestions: [
          { title: "Add a schedule", prompt: "Add a schedule" },
          { title: " ", prompt: "ignored" },
          { title: "No prompt", prompt: "" },
        ],
      },
      bubbles: <div>bubbles scene</div>,
    });
    expect(screen.queryByRole("heading", { level: 1 })).toBeNull();
    expect(screen.getByText("Describe it, and Orvia drafts the skill")).toBeTruthy();
    expect(screen.queryByText("bubbles scene")).toBeNull();
    const cards = screen.getByRole("region", { name: "Try asking" }).querySelectorAll("button");
    expect(Array.from(cards, (card) => card.textContent)).toEqual(["Add a schedule"]);
    await user.click(cards[0]!);
    expect(send).toHaveBeenCalledExactlyOnceWith("Add a schedule", []);
  });

  it.each([
    ["host content without suggestions", { chrome: { emptyState: <p>Host</p> } }],
    ["a read-only view", { readOnly: true }],
  ])("shows no suggestions for %s", (_case, props) => {
    renderEmptyState(props);
    expect(screen.queryByRole("region", { name: "Try asking" })).toBeNull();
  });

  it("hides the composer when read-only and shows the bubbles scene under the hero", () => {
    renderEmptyState({ readOnly: true, bubbles: <div>bubbles scene</div> });
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(screen.getByText("bubbles scene")).toBeTruthy();
  });
});
