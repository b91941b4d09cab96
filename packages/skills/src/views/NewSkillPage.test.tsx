import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { NewSkillPage } from "./NewSkillPage";
import type { SkillDraftFromChat } from "./SkillChatPanel";

afterEach(() => cleanup());

// A chat that hands over whatever draft the test gives it.
let handOver: ((draft: SkillDraftFromChat) => void) | null = null;
const fakeChat = ({ onDraft }: { onDraft: (draft: SkillDraftFromChat) => void }) => {
  handOver = onDraft;
  return <p role="note">chat</p>;
};

function renderPage(chat: typeof fakeChat | null = null, openChat = vi.fn()) {
  const onSave = vi.fn(async () => undefined);
  render(
    <NewSkillPage catalogNames={[]} departments={[]} firstSkill={false} onSave={onSave} openChat={openChat} chatPanel={chat} />,
  );
  return onSave;
}

describe("drafts from the chat", () => {
  const describeIt = () => fireEvent.click(screen.getByRole("button", { name: "Describe it, and Orvia drafts the skill" }));
  const value = (label: string) => (screen.getByLabelText(label) as HTMLInputElement).value;

  it("fills the form and keeps the drafted file when it names itself and says what it is for", async () => {
    const onSave = renderPage(fakeChat);
    describeIt();
    const content = "---\nname: from-chat\ndescription: Use when asked\nlicense: MIT\n---\n\n1. Do it\n";
    await act(async () => handOver?.({ name: "ignored", content }));
    expect([value("Name"), value("Description"), value("Instructions")]).toEqual(["from-chat", "Use when asked", "1. Do it"]);
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith(content, null, "library");
  });

  it("takes the draft's name and the current description when the file lacks them, and saves the form's file", async () => {
    const onSave = renderPage(fakeChat);
    fireEvent.change(screen.getByLabelText("Description"), { target: { value: "Typed here" } });
    describeIt();
    await act(async () => handOver?.({ name: "named-draft", content: "Only steps" }));
    expect([value("Name"), value("Description"), value("Instructions")]).toEqual(["named-draft", "Typed here", "Only steps"]);
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith('---\nname: named-draft\ndescription: "Typed here"\n---\n\nOnly steps\n', null, "library");
  });

  it("refuses a draft that replaces an existing skill and leaves the form alone", async () => {
    renderPage(fakeChat);
    describeIt();
    await act(async () => handOver?.({ name: "report", content: "---\nname: report\ndescription: d\n---\nx", replaces: "report" }));
    expect(screen.getByRole("alert").textContent).toBe(
      "That draft updates your existing skill “report”. Open it from the library to change it — this form only creates new skills.",
    );
    expect(value("Name")).toBe("");
  });

  it("the chat can take the full width, hide and come back without losing the form", () => {
    renderPage(fakeChat);
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: "kept" } });
    describeIt();
    fireEvent.click(screen.getByRole("button", { name: "Expand" }));
    expect(screen.queryByRole("textbox", { name: "Name" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Show form" }));
    expect(screen.getByRole("textbox", { name: "Name" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Hide" }));
    expect(screen.queryByRole("note")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Chat" }));
    expect(screen.getByRole("note")).toBeTruthy();
    expect(value("Name")).toBe("kept");
  });

  it("hands over to the chat page when no chat can be shown here", () => {
    const openChat = vi.fn();
    renderPage(null, openChat);
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: "x" } });
    describeIt();
    expect(openChat).toHaveBeenCalledWith(expect.stringMatching(/^\/\?q=Help%20me.*%0AName%3A%20x$/));
  });
});

const RAW = "---\nname: with-license\nlicense: MIT\ndescription: Use when\n---\n\n1. Step\n";

describe("raw markdown mode", () => {
  it("saves the raw text as typed, keeping keys the form has no field for", () => {
    const onSave = renderPage();
    fireEvent.click(screen.getByRole("button", { name: "Edit raw markdown" }));
    fireEvent.change(screen.getByLabelText("Raw editor · changes sync back to the form"), { target: { value: RAW } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith(RAW, null, "library");
  });

  it("names the keys a save from the form would drop", () => {
    const onSave = renderPage();
    fireEvent.click(screen.getByRole("button", { name: "Edit raw markdown" }));
    fireEvent.change(screen.getByLabelText("Raw editor · changes sync back to the form"), { target: { value: RAW } });
    fireEvent.click(screen.getByRole("button", { name: "Edit in the form" }));
    expect((screen.getByLabelText("Name") as HTMLInputElement).value).toBe("with-license");
    fireEvent.change(screen.getByLabelText("Description"), { target: { value: "Use when it matters" } });
    expect(screen.getByRole("status").textContent).toContain("license");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith(
      '---\nname: with-license\ndescription: "Use when it matters"\n---\n\n1. Step\n',
      null,
      "library",
    );
  });
});
