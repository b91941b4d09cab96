import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { SkillSummary } from "../client";
import { TestRuntimeHost } from "../testing/TestRuntimeHost";
import { createAttachmentOutbox } from "./attachmentOutbox";
import { Composer, type ComposerProps } from "./Composer";
import { createSettingsHarness, type HarnessOptions } from "./settingsHarness";

afterEach(cleanup);

const skills: SkillSummary[] = [
  { skillId: "1", name: "summarize", description: "Condense a report" },
  { skillId: "2", name: "report", description: "Weekly numbers" },
  { skillId: "3", name: "prep-report", description: "Prepare" },
  { skillId: "4", name: "triage", description: "Sort tickets" },
];

function renderComposer(props: Partial<ComposerProps> = {}, settings: HarnessOptions | null = { skills }) {
  const send = vi.fn<ComposerProps["send"]>();
  const stop = vi.fn();
  const harness = createSettingsHarness(settings ?? {});
  const composer = (
    <TestRuntimeHost running={props.running ?? false} onCancel={stop}>
      <Composer running={false} variant="dock" send={send} attachments={null} {...props} />
    </TestRuntimeHost>
  );
  const view = render(settings ? <harness.SettingsHost>{composer}</harness.SettingsHost> : composer);
  const input = screen.getByRole("textbox") as HTMLTextAreaElement;
  return { send, stop, spies: harness.spies, input, view, user: userEvent.setup({ delay: null }) };
}

describe("Composer keys", () => {
  it("is focused on mount; Enter sends and clears, Shift+Enter adds a line; writing is reported", async () => {
    const onDraft = vi.fn();
    const { send, input, user } = renderComposer({ onDraft });
    expect(document.activeElement).toBe(input);
    expect(onDraft).not.toHaveBeenCalled();
    await user.type(input, "first line{Shift>}{Enter}{/Shift}second");
    expect(onDraft).toHaveBeenCalled();
    expect(send).not.toHaveBeenCalled();
    expect(input.value).toBe("first line\nsecond");
    await user.keyboard("{Enter}");
    expect(send).toHaveBeenCalledExactlyOnceWith("first line\nsecond", []);
    expect(input.value).toBe("");
  });

  it("does not send while an input method is composing, nor blank text", async () => {
    const { send, input, user } = renderComposer();
    await user.type(input, "  ");
    await user.keyboard("{Enter}");
    fireEvent.change(input, { target: { value: "かな" } });
    fireEvent.keyDown(input, { key: "Enter", isComposing: true });
    fireEvent.keyDown(input, { key: "Enter", keyCode: 229 });
    expect(send).not.toHaveBeenCalled();
  });

  it("while running: Enter keeps the text, Escape and the Stop button stop", async () => {
    const { send, stop, input, user } = renderComposer({ running: true });
    expect(input.placeholder).toBe("Orvia is responding…");
    expect(screen.queryByRole("button", { name: "Send" })).toBeNull();
    await user.type(input, "next question{Enter}");
    expect(send).not.toHaveBeenCalled();
    expect(input.value).toBe("next question");
    await user.keyboard("{Escape}");
    await user.click(screen.getByRole("button", { name: "Stop" }));
    expect(stop).toHaveBeenCalledTimes(2);
  });
});

describe("slash skill menu", () => {
  const optionNames = () => screen.getAllByRole("option").map((option) => option.textContent);

  it("offers ranked skills, moves with wrap-around and picks with Enter", async () => {
    const { input, user, spies } = renderComposer();
    await user.type(input, "see /rep");
    expect(screen.getByRole("listbox").id).toBe("ochat-slash-list");
    expect(optionNames()).toEqual(["/reportWeekly numbers", "/prep-reportPrepare", "/summarizeCondense a report"]);
    expect(input.getAttribute("aria-controls")).toBe("ochat-slash-list");
    expect(input.getAttribute("aria-activedescendant")).toBe("ochat-slash-opt-0");

    await user.keyboard("{ArrowUp}");
    expect(input.getAttribute("aria-activedescendant")).toBe("ochat-slash-opt-2");
    await user.keyboard("{ArrowDown}{ArrowDown}");
    expect(input.getAttribute("aria-activedescendant")).toBe("ochat-slash-opt-1");
    await user.keyboard("{Enter}");

    expect(input.value).toBe("see /prep-report ");
    expect(input.selectionStart).toBe(17);
    expect(spies.setSelectedSkillName).toHaveBeenLastCalledWith("prep-report");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("picks with Tab in the middle of the text, reusing the space after the query", async () => {
    const { input, user } = renderComposer();
    await user.type(input, "fix /re this");
    await user.keyboard("{ArrowLeft>5/}");
    expect(optionNames()[0]).toBe("/reportWeekly numbers");
    await user.keyboard("{Tab}");
    expect(input.value).toBe("fix /report this");
    expect(input.selectionStart).toBe(12);
    expect(document.activeElement).toBe(input);
  });

  it("picks on click without taking focus from the input", async () => {
    const { input, user, spies } = renderComposer();
    await user.type(input, "/");
    await user.click(screen.getByRole("option", { name: /triage/ }));
    expect(input.value).toBe("/triage ");
    expect(document.activeElement).toBe(input);
    expect(spies.setSelectedSkillName).toHaveBeenLastCalledWith("triage");
  });

  it.each([
    ["no whitespace before the slash", "a/rep"],
    ["no skill matches", "/zzz"],
  ])("opens no menu with %s", async (_case, text) => {
    const { input, user } = renderComposer();
    await user.type(input, text);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("closes on Escape without stopping, and offers no menu without a settings context", async () => {
    const first = renderComposer();
    await first.user.type(first.input, "/re");
    await first.user.keyboard("{Escape}");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(first.stop).not.toHaveBeenCalled();
    first.view.unmount();

    const bare = renderComposer({}, null);
    await bare.user.type(bare.input, "/re");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(bare.input.placeholder).toBe("Reply to Orvia…");
  });

  it("clears the selected skill when its token is edited away, not when the message is sent", async () => {
    const { input, user, spies, send } = renderComposer();
    await user.type(input, "/rep{Enter}now{Enter}");
    expect(send).toHaveBeenCalledExactlyOnceWith("/report now", []);
    expect(spies.setSelectedSkillName.mock.calls).toEqual([["report"]]);

    await user.type(input, "/rep{Enter}x");
    await user.keyboard("{ArrowLeft>2/}{Backspace}");
    expect(input.value).toBe("/repor x");
    expect(spies.setSelectedSkillName).toHaveBeenLastCalledWith(null);
  });
});

describe("attachments", () => {
  const json = (status: number, body: unknown) =>
    new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

  function renderWithUploads(fetchImpl: (url: string, init?: RequestInit) => Promise<Response>, token: string | null = "tok") {
    const outbox = createAttachmentOutbox({ create: () => "blob:preview", revoke: vi.fn() });
    const rendered = renderComposer({
      attachments: { outbox, baseUrl: "https://gw.example", getToken: () => token, fetchImpl },
    });
    const fileInput = rendered.view.container.querySelector<HTMLInputElement>('input[type="file"]')!;
    return { ...rendered, outbox, fileInput };
  }

  it("uploads a chosen file, shows it and sends it as a file part", async () => {
    const fetchImpl = vi.fn(async () =>
      json(200, { attachment: { id: "att-1", mediaType: "text/plain", filename: "notes.txt" } }),
    );
    const { user, fileInput, input, send, outbox } = renderWithUploads(fetchImpl);
    expect(fileInput.accept.split(",")).toContain("application/pdf");

    await user.upload(fileInput, new File(["hello"], "notes.txt", { type: "text/plain" }));
    await screen.findByRole("button", { name: "Remove notes.txt" });
    await user.type(input, "read this{Enter}");

    expect(send).toHaveBeenCalledExactlyOnceWith("read this", [
      { type: "file", url: "/chat/attachments/att-1", mediaType: "text/plain", filename: "notes.txt" },
    ]);
    expect(outbox.peekIds()).toEqual(["att-1"]);
  });

  it("shows refusals and upload failures above the input until dismissed", async () => {
    const fetchImpl = vi.fn(async () => json(413, { error: "The gateway refused this file" }));
    const { user, fileInput, outbox } = renderWithUploads(fetchImpl);

    await user.upload(fileInput, new File([], "blank.txt", { type: "text/plain" }));
    expect(screen.getByRole("alert").textContent).toContain("blank.txt is empty");
    expect(fetchImpl).not.toHaveBeenCalled();

    await user.upload(fileInput, new File(["x"], "huge-table.csv", { type: "text/csv" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toContain("The gateway refused this file"));
    expect(outbox.peekIds()).toEqual([]);

    await user.click(screen.getByRole("button", { name: "Dismiss attachment error" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("refuses an eleventh file while ten wait, and attaches nothing without a session", async () => {
    const fetchImpl = vi.fn(async () => json(200, {}));
    const { user, fileInput, outbox } = renderWithUploads(fetchImpl, null);
    for (let index = 0; index < 10; index += 1) {
      outbox.add({ id: `a${index}`, mediaType: "text/plain", filename: `f${index}.txt` });
    }
    await user.upload(fileInput, new File(["x"], "eleven.txt", { type: "text/plain" }));
    expect(screen.getByRole("alert").textContent).toContain("You can attach up to 10 files per message");

    outbox.remove(["a0"]);
    await user.upload(fileInput, new File(["x"], "late.txt", { type: "text/plain" }));
    await waitFor(() =>
      expect(screen.getByRole("alert").textContent).toContain("Your session expired — sign in again to attach files"),
    );
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it("adds pasted files as attachments", async () => {
    const fetchImpl = vi.fn(async () => json(200, { attachment: { id: "p1", mediaType: "image/png", filename: "shot.png" } }));
    const { input } = renderWithUploads(fetchImpl);
    fireEvent.paste(input, { clipboardData: { files: [new File(["png"], "shot.png", { type: "image/png" })] } });
    expect(await screen.findByRole("button", { name: "Remove shot.png" })).toBeTruthy();
  });

  it("disables the attach button without an attachment adapter", () => {
    renderComposer();
    expect((screen.getByRole("button", { name: "Attach files" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
