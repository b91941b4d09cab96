import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { bodyOf, json, renderApp } from "../hosting/testing/renderApp";
import { MetricsLog } from "./MetricsLog";

afterEach(cleanup);

const TOOL = "/api/tools/counter_get";

describe("Metrics Log counter reading", () => {
  it.each([
    { reply: json(200, { result: { name: "deploys", value: 7 } }), shown: null, value: "7", offered: true },
    { reply: json(404, { error: "unknown tool: counter_get" }), shown: "Counters are not available here; enter the number yourself.", value: "", offered: false },
    { reply: json(400, { error: "name must match ^[a-z][a-z0-9_]{0,63}$" }), shown: "name must match ^[a-z][a-z0-9_]{0,63}$", value: "", offered: true },
    { reply: json(200, { result: { value: "seven" } }), shown: "The counter gave no number.", value: "", offered: true },
  ])("reads the counter through the tool under the app's id, then records what is in the field", async ({ reply, shown, value, offered }) => {
    const app = renderApp(MetricsLog, "metrics-log", {
      answer: (request) => (new URL(request.url).pathname === TOOL ? reply : undefined),
    });
    fireEvent.input(await screen.findByLabelText("Counter"), { target: { value: "deploys" } });
    fireEvent.click(screen.getByRole("button", { name: "Use counter value" }));
    const field = screen.getByLabelText<HTMLInputElement>("Value");
    if (shown === null) await waitFor(() => expect(field.value).toBe(value));
    else await screen.findByText(shown);
    expect(field.value).toBe(value);
    expect(screen.queryByLabelText("Counter") !== null).toBe(offered);
    const [call] = app.sent("POST", TOOL);
    expect(call?.headers["X-Orvia-App"]).toBe("metrics-log");
    expect(bodyOf(call)).toEqual({ arguments: { name: "deploys" } });

    if (value === "") fireEvent.input(field, { target: { value: "3" } });
    fireEvent.click(screen.getByRole("button", { name: "Record" }));
    await waitFor(() => expect(app.sent("POST", "/api/apps/actions").map(bodyOf)).toEqual([{ action: "reading_recorded" }]));
    const [put] = app.calls.filter((request) => request.method === "PUT");
    expect(bodyOf(put)).toEqual({ value: { value: Number(value || "3") } });
  });
});
