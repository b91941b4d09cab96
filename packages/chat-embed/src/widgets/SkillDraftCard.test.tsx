import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { assistant, tool } from "../transcript/messageFixtures";
import type { MessageStatus } from "../transcript/messageStatus";
import { renderWithCardContexts, testCardContexts } from "../transcript/testCardContexts";
import type { ToolPart } from "../transcript/toolParts";
import type { WidgetActions } from "../view/widgetActions";
import { SkillDraftCard } from "./SkillDraftCard";
import { skillDraftBody } from "./skillDraft";

afterEach(cleanup);

const content = "---\nname: weekly-report\ndescription: >\n  one\n  two\n\n  three\n---\n# Weekly report\n\nCollect the numbers.";
const drafted = (input: Record<string, unknown>, state = "input-available") => tool("draft_skill", "s1", { state, input });

function renderSkill(part: ToolPart, status: MessageStatus = "complete", widgets: Partial<WidgetActions> = {}) {
  const contexts = testCardContexts({ widgets });
  renderWithCardContexts(<SkillDraftCard message={assistant([part])} part={part} status={status} />, contexts);
  return contexts.widgets;
}

describe("skillDraftBody", () => {
  it.each<[string, string, boolean, string]>([
    ["the body after the front matter", content, false, "# Weekly report\n\nCollect the numbers."],
    ["nothing while the front matter is still open", "---\nname: weekly-report\ndescr", true, ""],
    ["the whole text without front matter", "  Just text  ", false, "Just text"],
  ])("%s", (_name, text, streaming, body) => {
    expect(skillDraftBody(text, streaming)).toBe(body);
  });
});

describe("SkillDraftCard", () => {
  it("saves a new skill with its content and says where it went", async () => {
    const saveSkillDraft = vi.fn(async () => ({ skill: { name: "weekly-report" }, updated: false }));
    renderSkill(drafted({ name: "weekly-report", content }), "complete", { saveSkillDraft });
    expect(screen.getByText("New skill")).toBeTruthy();
    expect(screen.getByText("/weekly-report")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Save skill" }));
    expect(await screen.findByText("Saved /weekly-report — it is in your Skills library and can be invoked with “/”.")).toBeTruthy();
    expect(saveSkillDraft).toHaveBeenCalledWith({ name: "weekly-report", content });
    expect(screen.getByRole("button", { name: "Save skill" })).toHaveProperty("disabled", true);
  });

  it("saves an edited update of another skill and warns before", async () => {
    const saveSkillDraft = vi.fn(async () => ({ skill: { name: "weekly-report" }, updated: true }));
    renderSkill(drafted({ name: "weekly-report", content, replaces: "weekly" }), "complete", { saveSkillDraft });
    expect(screen.getByText("Skill update")).toBeTruthy();
    expect(screen.getByText("Overwrites /weekly")).toBeTruthy();
    expect(screen.getByText("Saving replaces a different skill: /weekly, not /weekly-report. Its current contents are lost.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Edit .md" }));
    fireEvent.change(screen.getByLabelText("SKILL.md"), { target: { value: content + "\nMore." } });
    fireEvent.click(screen.getByRole("button", { name: "Save update" }));
    expect(await screen.findByText(/^Updated \/weekly-report/)).toBeTruthy();
    expect(saveSkillDraft).toHaveBeenCalledWith({ name: "weekly-report", content: content + "\nMore.", replaces: "weekly" });
  });

  it.each<[string, ToolPart, MessageStatus, string]>([
    ["while it streams", drafted({ name: "x", content }, "input-streaming"), "running", "Waiting for the full draft"],
    ["after a cut-off", drafted({ name: "x", content }, "input-streaming"), "incomplete", "This draft was cut off before it finished"],
  ])("cannot be saved %s", (_name, part, status, hover) => {
    renderSkill(part, status);
    const save = screen.getByRole("button", { name: "Save skill" });
    expect(save).toHaveProperty("disabled", true);
    expect(save.getAttribute("title")).toBe(hover);
  });

  it("shows the cut-off note", () => {
    renderSkill(drafted({ name: "x", content }, "input-streaming"), "incomplete");
    expect(screen.getByText("This draft was cut off before it finished, so it can’t be saved. Ask Orvia to draft it again.")).toBeTruthy();
  });

  it("points to the host's form instead of saving when the host takes new drafts", () => {
    renderSkill(drafted({ name: "x", content }), "complete", { handsOffSkillDrafts: () => true });
    expect(screen.getByText("This draft is in the form. Review it there, then save.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Save skill" })).toBeNull();
  });

  it("shows the failure message", async () => {
    renderSkill(drafted({ name: "x", content }), "complete", {
      saveSkillDraft: vi.fn(async () => Promise.reject(new Error(""))),
    });
    fireEvent.click(screen.getByRole("button", { name: "Save skill" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Could not save this skill."));
  });
});
