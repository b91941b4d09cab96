import { act, cleanup, render, screen } from "@testing-library/react";
import type { UIMessage } from "ai";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { fakeGateway, jsonAnswer, type Route } from "../testing/fakeGateway";
import { loadMarkdownRenderer } from "../transcript/markdownRenderer";
import { OrviaChat } from "./OrviaChat";

// Answers stay hidden until their renderer has loaded; on a busy machine that import alone can outlast
// a query's wait, so the tests start with it loaded.
beforeAll(loadMarkdownRenderer);
afterEach(() => cleanup());

const stored: UIMessage[] = [
  { id: "u1", role: "user", parts: [{ type: "text", text: "What changed last week?" }] },
  { id: "a1", role: "assistant", parts: [{ type: "text", text: "Two releases went out." }] },
];

const threadAnswer = (messages: UIMessage[]) =>
  jsonAnswer(200, { thread: { id: "t1" }, messages, liveTurn: null });

function gatewayWith(threadRead: Route) {
  return fakeGateway((request) => {
    if (request.url.endsWith("/chat/threads/t1")) return threadRead(request);
    if (request.url.endsWith("/chat/tool-permissions")) return jsonAnswer(200, { toolPermissions: [] });
    return jsonAnswer(404, { error: "not here" });
  });
}

async function renderChat(props: Partial<Parameters<typeof OrviaChat>[0]> & { fetchImpl: Parameters<typeof OrviaChat>[0]["session"]["fetchImpl"] }) {
  const { fetchImpl, ...rest } = props;
  await act(async () => {
    render(
      <OrviaChat
        session={{ baseUrl: "http://gateway.test", getToken: () => "token", ...(fetchImpl ? { fetchImpl } : {}) }}
        thread={{ id: "t1", hydrate: true }}
        {...rest}
      />,
    );
  });
}

describe("OrviaChat", () => {
  it("retries a captured run that could not be read and then shows it without a composer", async () => {
    let answers = 0;
    const { fetchImpl, requests } = gatewayWith(() =>
      (answers += 1) === 1 ? jsonAnswer(500, { error: "down" }) : threadAnswer(stored),
    );
    await renderChat({ fetchImpl, readOnly: true });
    expect(screen.getByText("This captured result could not be loaded. Retry to read the saved result.")).toBeTruthy();

    await act(async () => screen.getByRole("button", { name: "Retry captured result" }).click());
    expect(await screen.findByText("Two releases went out.")).toBeTruthy();
    expect(document.querySelector("textarea")).toBeNull();
    expect(requests.filter((request) => request.url.endsWith("/chat/threads/t1"))).toHaveLength(2);
  });

  it("starts an editable view empty when its thread cannot be read", async () => {
    const { fetchImpl } = gatewayWith(() => jsonAnswer(500, { error: "down" }));
    await renderChat({ fetchImpl });
    expect(document.querySelector("textarea")).not.toBeNull();
    expect(screen.queryByText("Retry captured result")).toBeNull();
  });

  it("reports every 401 to the host", async () => {
    const onAuthError = vi.fn();
    const { fetchImpl } = gatewayWith(() => jsonAnswer(401, { error: "unauthorized" }));
    await renderChat({ fetchImpl, readOnly: true, onAuthError });
    expect(onAuthError).toHaveBeenCalled();
  });
});
