import { describe, expect, it } from "vitest";
import { composerPlaceholder } from "./composerPlaceholder";

describe("composerPlaceholder", () => {
  it.each([
    [{ running: true, variant: "empty", placeholder: "Describe the skill…" }, "Orvia is responding…"],
    [{ running: false, variant: "empty" }, "Ask a question or describe a task…"],
    [{ running: false, variant: "empty", placeholder: "Describe the skill…", followUpPlaceholder: "Ask for changes…" }, "Describe the skill…"],
    [{ running: false, variant: "dock" }, "Reply to Orvia…"],
    [{ running: false, variant: "dock", placeholder: "Describe the skill…", followUpPlaceholder: "Ask for changes…" }, "Ask for changes…"],
    [{ running: false, variant: "dock", placeholder: "Tell Orvia what to change" }, "Tell Orvia what to change"],
    [{ running: false }, "Message Orvia…"],
    [{ running: false, placeholder: "Ask about this run…" }, "Ask about this run…"],
  ] as const)("%j reads %j", (options, text) => {
    expect(composerPlaceholder(options)).toBe(text);
  });
});
