import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { bodyOf, json, renderApp, text } from "../hosting/testing/renderApp";
import { TeamLinks } from "./TeamLinks";

afterEach(cleanup);

const WIKI = "https://wiki.example/start";

async function typeAddress() {
  fireEvent.input(await screen.findByLabelText("Address"), { target: { value: WIKI } });
}

describe("Team Links title suggestion", () => {
  it("asks the model with a title schema under the app's id, fills the title and counts the saved link", async () => {
    const app = renderApp(TeamLinks, "team-links", {
      answer: (request) =>
        request.url.endsWith("/api/llm/messages")
          ? json(200, { content: { title: "  Team wiki " }, model: "m", usage: { inputTokens: 1, outputTokens: 1 } })
          : undefined,
    });
    await typeAddress();
    fireEvent.click(screen.getByRole("button", { name: "Suggest title" }));
    await waitFor(() => expect(screen.getByLabelText<HTMLInputElement>("Title").value).toBe("Team wiki"));
    const [call] = app.sent("POST", "/api/llm/messages");
    expect(call?.headers["X-Orvia-App"]).toBe("team-links");
    expect(bodyOf(call)).toMatchObject({
      messages: [{ role: "user", content: expect.stringContaining(WIKI) }],
      jsonSchema: { properties: { title: { type: "string" } } },
    });

    fireEvent.click(screen.getByRole("button", { name: "Save link" }));
    await screen.findByRole("link", { name: "Team wiki" });
    await waitFor(() => expect(app.sent("POST", "/api/apps/actions").map(bodyOf)).toEqual([{ action: "link_saved" }]));
  });

  it.each([
    { status: 503, shown: "Title suggestions are not available right now; type a title yourself.", offered: false },
    { status: 500, shown: "gateway error: 500", offered: true },
    { status: 200, shown: "The model's answer had no title.", offered: true },
  ])("after a $status the app shows “$shown” and still saves a typed link", async ({ status, shown, offered }) => {
    const app = renderApp(TeamLinks, "team-links", {
      answer: (request) =>
        request.url.endsWith("/api/llm/messages") ? (status === 200 ? json(200, { content: "plain" }) : text(status, "")) : undefined,
    });
    await typeAddress();
    fireEvent.click(screen.getByRole("button", { name: "Suggest title" }));
    await screen.findByText(shown);
    expect(screen.queryByRole("button", { name: "Suggest title" }) !== null).toBe(offered);

    fireEvent.input(screen.getByLabelText("Title"), { target: { value: "Wiki" } });
    fireEvent.click(screen.getByRole("button", { name: "Save link" }));
    await screen.findByRole("link", { name: "Wiki" });
    expect(app.calls.filter((call) => call.method === "PUT" && call.url.includes("/api/app-data/links/"))).toHaveLength(1);
  });

  it("turns a 401 from the model into the signed-out offer", async () => {
    renderApp(TeamLinks, "team-links", {
      answer: (request) => (request.url.endsWith("/api/llm/messages") ? json(401, {}) : undefined),
    });
    await typeAddress();
    fireEvent.click(screen.getByRole("button", { name: "Suggest title" }));
    await screen.findByRole("button", { name: "Sign in" });
  });
});
