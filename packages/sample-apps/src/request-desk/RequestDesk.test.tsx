import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { bodyOf, json, renderApp } from "../hosting/testing/renderApp";
import { RequestDesk } from "./RequestDesk";

afterEach(cleanup);

const TOOL = "/api/tools/ms_directory_lookup";
const ben = { id: "b1", displayName: "Ben Okafor", mail: "ben@brinwell.example" };

async function lookUp(reply: Response) {
  const app = renderApp(RequestDesk, "request-desk", {
    answer: (request) => (new URL(request.url).pathname === TOOL ? reply : undefined),
  });
  fireEvent.input(await screen.findByLabelText("Request"), { target: { value: "New laptop" } });
  fireEvent.input(screen.getByLabelText("From"), { target: { value: "oka" } });
  fireEvent.click(screen.getByRole("button", { name: "Find in directory" }));
  return app;
}

describe("Request Desk directory lookup", () => {
  it("looks the requester up through the tool under the app's id and fills in the picked person", async () => {
    const app = await lookUp(json(200, { result: { value: [ben, { id: "x" }, { id: "c1", displayName: "Chiara Rossi" }] } }));
    fireEvent.click(await screen.findByRole("button", { name: "Ben Okafor · ben@brinwell.example" }));
    expect(screen.getByLabelText<HTMLInputElement>("From").value).toBe("Ben Okafor");
    expect(screen.queryByRole("list", { name: "Directory matches" })).toBeNull();
    const [call] = app.sent("POST", TOOL);
    expect(call?.headers["X-Orvia-App"]).toBe("request-desk");
    expect(bodyOf(call)).toEqual({ arguments: { query: "oka" } });

    fireEvent.click(screen.getByRole("button", { name: "Log request" }));
    await screen.findByText("· Ben Okafor");
    fireEvent.click(screen.getByRole("button", { name: "Resolve" }));
    await waitFor(() => expect(app.sent("POST", "/api/apps/actions").map(bodyOf)).toEqual([{ action: "request_resolved" }]));
  });

  it.each([
    { status: 404, shown: "The company directory is not available here; type who the request is from.", offered: false },
    { status: 403, shown: "Microsoft 365 is not connected", offered: true },
    { status: 200, shown: "Nobody in the directory matches “oka”.", offered: true },
  ])("after a $status it shows “$shown” and the typed name is logged as it is", async ({ status, shown, offered }) => {
    await lookUp(status === 200 ? json(200, { result: { value: [] } }) : json(status, { error: "Microsoft 365 is not connected" }));
    await screen.findByText(shown);
    expect(screen.queryByRole("button", { name: "Find in directory" }) !== null).toBe(offered);
    fireEvent.click(screen.getByRole("button", { name: "Log request" }));
    await screen.findByText("· oka");
  });
});
