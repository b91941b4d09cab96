import { describe, expect, it } from "vitest";
import { changeRows, readDraftChange, readReadiness, valueText, type AgentDraftChange } from "./agentDraft";

const change = (fields: Partial<AgentDraftChange>): AgentDraftChange => ({
  message: "",
  changed: [],
  before: {},
  after: {},
  irreversible: [],
  omitted: [],
  warnings: [],
  ...fields,
});
const lines = (n: number) => Array.from({ length: n }, (_, i) => `line ${i + 1}`).join("\n");

describe("changeRows", () => {
  it.each<[number, number, number]>([
    [12, 12, 0],
    [13, 13, 1],
  ])("instructions of %i lines keep every line and hide %i beyond twelve", (count, kept, hidden) => {
    const [row] = changeRows(change({ changed: ["instructions"], after: { instructions: lines(count) } }));
    expect(row).toMatchObject({ kind: "instructions", hidden });
    expect(row?.kind === "instructions" ? row.lines.length : 0).toBe(kept);
  });

  it.each<[string, Partial<AgentDraftChange>, object]>([
    ["cleared instructions", { changed: ["instructions"], after: { instructions: " " } }, { text: "Cleared the instructions" }],
    ["an omitted field", { changed: ["description"], omitted: ["description"] }, { text: "Rewrote the description" }],
    ["a new value", { changed: ["name"], after: { name: "Triage" } }, { label: "Name", text: "Triage" }],
    ["a changed value", { changed: ["approvalMode"], before: { approvalMode: "ask" }, after: { approvalMode: "reads" } }, { text: "Asks before every action → Reads run without asking" }],
    [
      "the schedule fields as one row",
      {
        changed: ["triggerKind", "scheduleCron", "scheduleTz"],
        before: { triggerKind: "manual" },
        after: { triggerKind: "schedule", scheduleCron: "0 9 * * 1", scheduleTz: "Europe/Lisbon" },
      },
      { label: "When it runs", text: "When you start it → 0 9 * * 1 · Europe/Lisbon" },
    ],
    [
      "tools added and removed, irreversible marked",
      {
        changed: ["toolAllowlist"],
        before: { toolAllowlist: ["jira_search", "slack_post"] },
        after: { toolAllowlist: ["jira_search", "mail_send"] },
        irreversible: ["mail_send"],
      },
      { added: ["mail_send (cannot be undone)"], removed: ["slack_post"], whole: null },
    ],
    ["skills listed whole when there were none", { changed: ["skillRefs"], after: { skillRefs: [{ name: "triage", version: 2 }] } }, { whole: "triage" }],
    ["tools emptied from none", { changed: ["toolAllowlist"], after: { toolAllowlist: [] } }, { whole: "None" }],
    ["an unknown field by its key", { changed: ["colour"], after: { colour: "teal" } }, { label: "colour", text: "teal" }],
  ])("%s", (_name, fields, expected) => {
    const rows = changeRows(change(fields));
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject(expected);
  });

  it("prefers the host's formatting", () => {
    const format = (field: string, value: unknown) => (field === "scheduleCron" ? `Mondays (${String(value)})` : null);
    const rows = changeRows(
      change({ changed: ["scheduleCron"], before: {}, after: { triggerKind: "schedule", scheduleCron: "0 9 * * 1" } }),
      format,
    );
    expect(rows[0]).toMatchObject({ text: "When you start it → Mondays (0 9 * * 1)" });
  });
});

describe("reading results", () => {
  it("takes a change as an object or JSON text, and nothing else", () => {
    const result = { message: "ok", changed: ["name"], before: {}, after: { name: "x" } };
    expect(readDraftChange(result)?.changed).toEqual(["name"]);
    expect(readDraftChange(JSON.stringify(result))?.changed).toEqual(["name"]);
    expect(readDraftChange({ ...result, before: null })).toBeNull();
    expect(readDraftChange({ ...result, changed: [1] })).toBeNull();
  });

  it("reads readiness with a manual trigger by default", () => {
    expect(readReadiness({ ready: false, problems: ["No instructions"] })).toMatchObject({
      ready: false,
      problems: ["No instructions"],
      trigger: "manual",
    });
    expect(readReadiness({ ready: "yes" })).toBeNull();
  });

  it("writes list items by their name, title, skill name or id", () => {
    expect(valueText("x", [{ title: "A" }, { skillName: "b" }, { id: "c" }, { n: 1 }])).toBe('A, b, c, {"n":1}');
  });
});
