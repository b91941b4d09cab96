import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { bodyOf, json, renderApp, text, type RecordedRequest } from "../hosting/testing/renderApp";
import { Checklist } from "./Checklist";

afterEach(cleanup);

const rows = [{ key: "0001", value: { text: "Book the venue", done: false } }];
const checkboxes = () => screen.getAllByRole("checkbox").map((box) => box.getAttribute("aria-label") ?? box.closest("label")?.textContent);

async function draft(reply: Response) {
  const app = renderApp(Checklist, "checklists", {
    rows,
    answer: (request) => (request.url.endsWith("/api/llm/messages") ? reply : undefined),
  });
  fireEvent.input(await screen.findByLabelText("Goal"), { target: { value: "Launch the beta" } });
  fireEvent.click(screen.getByRole("button", { name: "Draft items" }));
  return app;
}

const stored = (calls: RecordedRequest[]) =>
  calls.filter((call) => call.method === "PUT").map((call) => (bodyOf(call) as { value: { text: string } }).value.text);

describe("Launch Checklist drafting", () => {
  it("adds the drafted items in order, leaving out blanks, repeats and what is already listed", async () => {
    const content = { items: ["Write release notes", " ", "book the venue", "Tell support", "Write release notes", 7] };
    const app = await draft(json(200, { content, model: "m", usage: {} }));
    await waitFor(() => expect(checkboxes()).toEqual(["Book the venue", "Write release notes", "Tell support"]));
    expect(stored(app.calls)).toEqual(["Write release notes", "Tell support"]);
    const [call] = app.sent("POST", "/api/llm/messages");
    expect(call?.headers["X-Orvia-App"]).toBe("checklists");
    expect(bodyOf(call)).toMatchObject({
      messages: [{ role: "user", content: expect.stringContaining("Launch the beta") }],
      jsonSchema: { properties: { items: { type: "array" } } },
    });
    // Drafting is not finished work; ticking an item off is.
    expect(app.sent("POST", "/api/apps/actions")).toHaveLength(0);
  });

  it.each([
    { reply: text(503, ""), shown: "Drafting items is not available right now; add them one by one.", offered: false },
    { reply: json(500, { error: "boom" }), shown: "boom", offered: true },
    { reply: json(200, { content: "not a list" }), shown: "The model's answer had no items.", offered: true },
  ])("shows “$shown” and keeps adding and ticking by hand", async ({ reply, shown, offered }) => {
    const app = await draft(reply);
    await screen.findByText(shown);
    expect(screen.queryByLabelText("Goal") !== null).toBe(offered);
    fireEvent.input(screen.getByLabelText("New item"), { target: { value: "Order badges" } });
    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    fireEvent.click(await screen.findByRole("checkbox", { name: "Order badges" }));
    await waitFor(() => expect(app.sent("POST", "/api/apps/actions").map(bodyOf)).toEqual([{ action: "item_completed" }]));
  });
});
