import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AnswerResult } from "../client";
import { assistant, tool } from "../transcript/messageFixtures";
import { renderWithCardContexts, testCardContexts } from "../transcript/testCardContexts";
import type { ToolPart } from "../transcript/toolParts";
import type { WidgetActions } from "../view/widgetActions";
import { QuestionCard } from "./QuestionCard";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const choice = {
  question: "Which project?",
  answerType: "choice",
  options: [
    { value: "ORV", label: "Orvia" },
    { value: "OPS", label: "Operations" },
  ],
};

const binding = { interactionId: "0b8f9f3e-7c55-4d6b-9a43-2a1e8c9d0f11", messageId: "m1" };

function renderQuestion(part: ToolPart, widgets: Partial<WidgetActions> = {}) {
  const contexts = testCardContexts({ widgets: { loadQuestionBinding: vi.fn(async () => binding), ...widgets } });
  const view = renderWithCardContexts(<QuestionCard message={assistant([part])} part={part} status="requires-action" />, contexts);
  return { ...view, widgets: contexts.widgets };
}

const asked = (input: unknown = choice) => tool("ask_human", "q1", { input });
const refused = (status: number, error: string, code?: string): AnswerResult => ({
  ok: false,
  status,
  error,
  ...(code ? { code } : {}),
});

async function pickAndSend(label = "Operations") {
  fireEvent.click(await screen.findByLabelText(label));
  fireEvent.click(screen.getByRole("button", { name: "Send answer" }));
}

describe("QuestionCard", () => {
  it("sends the picked value with the loaded binding and records it as the call's output", async () => {
    const { widgets } = renderQuestion(asked());
    expect(screen.getByRole("button", { name: "Send answer" })).toHaveProperty("disabled", true);
    await pickAndSend();
    await waitFor(() => expect(widgets.recordAnswer).toHaveBeenCalledTimes(1));
    expect(widgets.loadQuestionBinding).toHaveBeenCalledWith("m1", "q1", choice);
    expect(widgets.answerQuestion).toHaveBeenCalledWith("q1", "OPS", binding);
    expect(widgets.recordAnswer).toHaveBeenCalledWith("ask_human", "q1", { status: "answered", answer: "OPS" });
  });

  it("answers a confirm question with its buttons", async () => {
    const { widgets } = renderQuestion(asked({ question: "Go ahead?", answerType: "confirm" }));
    expect(screen.getByText("This answers the question. It does not approve anything.")).toBeTruthy();
    await waitFor(() => expect(screen.getByRole("button", { name: "No" })).toHaveProperty("disabled", false));
    fireEvent.click(screen.getByRole("button", { name: "No" }));
    await waitFor(() => expect(widgets.recordAnswer).toHaveBeenCalledWith("ask_human", "q1", { status: "answered", answer: false }));
  });

  it("retries a busy thread after 500, 1000, 2000 and 4000 ms, then shows the busy text", async () => {
    vi.useFakeTimers();
    const answerQuestion = vi.fn(async () => refused(409, "thread busy"));
    renderQuestion(asked(), { answerQuestion });
    await act(async () => {});
    fireEvent.click(screen.getByLabelText("Operations"));
    fireEvent.click(screen.getByRole("button", { name: "Send answer" }));
    for (const [delay, calls] of [[0, 1], [499, 1], [1, 2], [1000, 3], [2000, 4], [3999, 4], [1, 5]] as const) {
      await act(async () => void (await vi.advanceTimersByTimeAsync(delay)));
      expect(answerQuestion).toHaveBeenCalledTimes(calls);
    }
    expect(screen.getByRole("alert").textContent).toBe("Orvia is still busy with this chat. Try again in a moment.");
    expect(screen.getByRole("button", { name: "Send answer" })).toBeTruthy();
  });

  it("stops retrying once the card is gone", async () => {
    vi.useFakeTimers();
    const answerQuestion = vi.fn(async () => refused(409, "turn already streaming"));
    const { unmount } = renderQuestion(asked(), { answerQuestion });
    await act(async () => {});
    fireEvent.click(screen.getByLabelText("Orvia"));
    fireEvent.click(screen.getByRole("button", { name: "Send answer" }));
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    unmount();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(answerQuestion).toHaveBeenCalledTimes(1);
  });

  it("hides the buttons on a final refusal and moves focus to its message", async () => {
    renderQuestion(asked(), { answerQuestion: vi.fn(async () => refused(409, "replaced", "question_superseded")) });
    await pickAndSend();
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toBe("This question expired. Reload the chat to see the current question.");
    expect(document.activeElement).toBe(alert);
    expect(screen.queryByRole("button")).toBeNull();
  });

  it.each<[string, { answer: unknown; fresh: boolean } | null, boolean]>([
    ["records a fresh stored answer", { answer: "ORV", fresh: true }, true],
    ["does not record a stale one", { answer: "ORV", fresh: false }, false],
    ["says so when nothing is stored", null, false],
  ])("already answered: %s", async (_name, stored, records) => {
    const { widgets } = renderQuestion(asked(), {
      answerQuestion: vi.fn(async () => refused(409, "already answered")),
      readStoredAnswer: vi.fn(async () => stored),
    });
    await pickAndSend();
    await waitFor(() => expect(widgets.readStoredAnswer).toHaveBeenCalledWith("m1", "q1", choice));
    if (records) {
      await waitFor(() => expect(widgets.recordAnswer).toHaveBeenCalledWith("ask_human", "q1", { status: "answered", answer: "ORV" }));
    } else {
      expect((await screen.findByRole("alert")).textContent).toBe(
        "This question was already answered. Reload the chat to see the answer.",
      );
      expect(widgets.recordAnswer).not.toHaveBeenCalled();
    }
  });

  it("shows the network text when the gateway cannot be reached", async () => {
    renderQuestion(asked(), { answerQuestion: vi.fn(async () => Promise.reject(new TypeError("fetch failed"))) });
    await pickAndSend();
    expect((await screen.findByRole("alert")).textContent).toBe("Could not reach Orvia. Check your connection and try again.");
  });

  it.each<[string, Partial<WidgetActions>, string]>([
    ["no binding", { loadQuestionBinding: vi.fn(async () => null) }, "This question is no longer available. Reload the chat to check its latest state."],
    ["no answer operation", { answerQuestion: null }, "Answer this where the question was asked."],
  ])("keeps the inputs disabled with %s", async (_name, widgets, note) => {
    renderQuestion(asked(), widgets);
    expect(await screen.findByText(note)).toBeTruthy();
    expect(screen.getByLabelText("Orvia")).toHaveProperty("disabled", true);
  });

  it("checks a Slack id when the field is left", async () => {
    renderQuestion(asked({ question: "Who?", answerType: "user" }));
    const field = await screen.findByLabelText(/Slack member ID/);
    fireEvent.change(field, { target: { value: "u123" } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.blur(field);
    expect(screen.getByRole("alert").textContent).toBe("That does not look like a Slack member ID.");
  });

  it.each<[string, ToolPart, string]>([
    ["a choice with one option", asked({ ...choice, options: [choice.options[0]] }), "ask_human"],
    ["a recorded answer", tool("ask_human", "q1", { state: "output-available", input: choice, output: { status: "answered", answer: "ORV" } }), "Answered: Orvia"],
    ["an unanswered result", tool("ask_human", "q1", { state: "output-available", input: choice, output: { status: "unanswered", note: "Too late." } }), "Not answered. Too late."],
  ])("shows %s without inputs", (_name, part, textShown) => {
    renderQuestion(part);
    expect(screen.getByText(textShown)).toBeTruthy();
    expect(screen.queryByText("Orvia needs your answer")).toBeNull();
  });
});
