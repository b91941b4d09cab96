import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { bodyOf, json, renderApp, text } from "../hosting/testing/renderApp";
import { TeamPulse } from "./TeamPulse";

afterEach(cleanup);

const rows = [
  { key: "2026-12-28", value: { score: 2, note: "release slipped" } },
  { key: "2026-12-29", value: { score: 4, note: "" } },
];

const summaryButton = () => screen.findByRole("button", { name: "Summarise my week" });

describe("Team Pulse week summary", () => {
  it.each([
    { reply: json(200, { content: " A slow start, then better. ", model: "m", usage: {} }), shown: "A slow start, then better.", enabled: true },
    { reply: text(503, ""), shown: "Summaries are not available right now; your check-ins still save.", enabled: false },
    { reply: json(502, { error: "provider down" }), shown: "provider down", enabled: true },
  ])("sends the recent check-ins under the app's id and shows “$shown”", async ({ reply, shown, enabled }) => {
    const app = renderApp(TeamPulse, "team-pulse", {
      rows,
      answer: (request) => (request.url.endsWith("/api/llm/messages") ? reply : undefined),
    });
    fireEvent.click(await summaryButton());
    await screen.findByText(shown);
    expect((await summaryButton()).hasAttribute("disabled")).toBe(!enabled);
    const [call] = app.sent("POST", "/api/llm/messages");
    expect(call?.headers["X-Orvia-App"]).toBe("team-pulse");
    expect(bodyOf(call)).toMatchObject({
      messages: [{ role: "user", content: expect.stringContaining("2026-12-28: 2 of 5, release slipped\n2026-12-29: 4 of 5") }],
    });

    // The check-in itself does not depend on the model.
    fireEvent.click(screen.getByRole("button", { name: "3" }));
    fireEvent.click(screen.getByRole("button", { name: "Save check-in" }));
    await waitFor(() => expect(app.sent("POST", "/api/apps/actions").map(bodyOf)).toEqual([{ action: "checkin_submitted" }]));
  });

  it("offers no summary before the first check-in", async () => {
    renderApp(TeamPulse, "team-pulse");
    await screen.findByText("No check-ins yet.");
    expect((await summaryButton()).hasAttribute("disabled")).toBe(true);
  });
});
