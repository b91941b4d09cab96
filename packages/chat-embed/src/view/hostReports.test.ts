import type { UIMessage } from "ai";
import { describe, expect, it, vi } from "vitest";
import { createHostReporter } from "./hostReports";

const call = (type: string, toolCallId: string, fields: Record<string, unknown>) =>
  ({ type, toolCallId, state: "output-available", ...fields }) as unknown as UIMessage["parts"][number];

const assistant = (id: string, ...parts: UIMessage["parts"]): UIMessage => ({ id, role: "assistant", parts });

const draftChange = (toolCallId: string) =>
  call("tool-update_agent_draft", toolCallId, {
    input: {},
    output: { message: "Updated", changed: ["name"], before: { name: "A" }, after: { name: "B" } },
  });

describe("host reports", () => {
  it("reports only agent draft changes that were not already in the thread, once each", () => {
    const initial = [assistant("a1", draftChange("c1"), draftChange("c2"))];
    const onAgentDraftChanged = vi.fn();
    const report = createHostReporter(initial);
    report(initial, { onAgentDraftChanged });
    const later = assistant("a2", draftChange("c3"));
    report([...initial, later], { onAgentDraftChanged });
    report([...initial, { ...later }], { onAgentDraftChanged });
    expect(onAgentDraftChanged.mock.calls.map(([change]) => change.toolCallId)).toEqual(["c3"]);
    expect(onAgentDraftChanged.mock.calls[0]![0].after).toEqual({ name: "B" });
  });

  it("hands over new skill drafts but not drafts that replace a skill or failed", () => {
    const onSkillDraft = vi.fn();
    const messages = [
      assistant(
        "a1",
        call("tool-draft_skill", "s1", { input: { name: "weekly", content: "---\nname: weekly\n---\nBody" }, output: {} }),
        call("tool-draft_skill", "s2", { input: { name: "report", content: "Body", replaces: "report" }, output: {} }),
        call("tool-draft_skill", "s3", { input: { name: "x", content: "Body" }, output: { error: "refused" } }),
        call("tool-draft_skill", "s4", { input: { name: "y", content: "   " }, output: {} }),
      ),
    ];
    createHostReporter([])(messages, { onSkillDraft });
    expect(onSkillDraft.mock.calls.map(([draft]) => draft.toolCallId)).toEqual(["s1"]);
  });

  it("tells the host once per batch of newly finished subject tool calls", () => {
    const onSubjectChanged = vi.fn();
    const initial = [assistant("a1", call("tool-documents_create", "d1", { input: {}, output: {} }))];
    const report = createHostReporter(initial);
    const handlers = { subjectTools: ["documents_create", "documents_link"], onSubjectChanged };
    report(initial, handlers);
    expect(onSubjectChanged).not.toHaveBeenCalled();
    report(
      [
        ...initial,
        assistant(
          "a2",
          call("tool-documents_create", "d2", { input: {}, output: {} }),
          call("tool-documents_link", "d3", { input: {}, output: {} }),
        ),
      ],
      handlers,
    );
    expect(onSubjectChanged).toHaveBeenCalledTimes(1);
  });
});
