import { describe, expect, it, vi } from "vitest";
import { createRenameTracker } from "./renameTracker";

interface Answer {
  promise: Promise<unknown>;
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}

function deferred(): Answer {
  let resolve!: Answer["resolve"];
  let reject!: Answer["reject"];
  const promise = new Promise<unknown>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function harness() {
  const answers: Answer[] = [];
  const shown = new Map<string, string | undefined>([["t1", "Old"]]);
  const send = vi.fn((_threadId: string, _title: string) => {
    const answer = deferred();
    answers.push(answer);
    return answer.promise;
  });
  const errors: unknown[] = [];
  const tracker = createRenameTracker();
  const rename = (title: string, threadId = "t1") =>
    tracker
      .rename({
        threadId,
        title,
        currentTitle: shown.get(threadId),
        send: (sent) => send(threadId, sent),
        apply: (applied) => shown.set(threadId, applied),
      })
      .catch((error: unknown) => {
        errors.push(error);
      });
  return { answers, shown, send, errors, rename };
}

const refused = new Error("gateway error: 500");

describe("createRenameTracker", () => {
  it("shows the new title at once and sends it trimmed", async () => {
    const { answers, shown, send, rename } = harness();
    const done = rename("  Budget  ");
    expect(shown.get("t1")).toBe("Budget");
    expect(send).toHaveBeenCalledWith("t1", "Budget");
    answers[0]?.resolve({ id: "t1", title: "Budget" });
    await done;
    expect(shown.get("t1")).toBe("Budget");
  });

  it("ignores a blank title", async () => {
    const { shown, send, rename } = harness();
    await rename("   ");
    expect(send).not.toHaveBeenCalled();
    expect(shown.get("t1")).toBe("Old");
  });

  it("keeps the second of two quick renames when the first answer arrives last", async () => {
    const { answers, shown, rename } = harness();
    const first = rename("First");
    const second = rename("Second");
    answers[1]?.resolve({ id: "t1", title: "Second" });
    await second;
    answers[0]?.resolve({ id: "t1", title: "First" });
    await first;
    expect(shown.get("t1")).toBe("Second");
  });

  type Settle = [index: number, outcome: "save" | "fail"];
  it.each<{ name: string; renames: string[]; settle: Settle[]; expected: string }>([
    { name: "the only rename fails → the old title", renames: ["First"], settle: [[0, "fail"]], expected: "Old" },
    {
      name: "both fail, the earlier answer last → the title before both",
      renames: ["First", "Second"],
      settle: [[1, "fail"], [0, "fail"]],
      expected: "Old",
    },
    {
      name: "earlier saved, latest fails → the earlier title",
      renames: ["First", "Second"],
      settle: [[0, "save"], [1, "fail"]],
      expected: "First",
    },
    {
      name: "latest fails while the earlier is in flight, which then saves → the earlier title",
      renames: ["First", "Second"],
      settle: [[1, "fail"], [0, "save"]],
      expected: "First",
    },
    {
      name: "earlier fails, latest saved → the latest title",
      renames: ["First", "Second"],
      settle: [[0, "fail"], [1, "save"]],
      expected: "Second",
    },
  ])("$name", async ({ renames, settle, expected }) => {
    const { answers, shown, errors, rename } = harness();
    const pending = renames.map((title) => rename(title));
    for (const [index, outcome] of settle) {
      if (outcome === "save") answers[index]?.resolve({ title: renames[index] });
      else answers[index]?.reject(refused);
      await Promise.resolve();
    }
    await Promise.all(pending);
    expect(shown.get("t1")).toBe(expected);
    expect(errors).toEqual(settle.filter(([, outcome]) => outcome === "fail").map(() => refused));
  });

  it("restores an untitled thread to no title", async () => {
    const { answers, shown, rename } = harness();
    shown.set("t1", undefined);
    const done = rename("Named");
    answers[0]?.reject(refused);
    await done;
    expect(shown.get("t1")).toBeUndefined();
  });

  it.each([
    [{ title: "Budget (2)" }, "Budget (2)"],
    [{ title: "" }, "Budget"],
    [{}, "Budget"],
    [undefined, "Budget"],
  ])("a saved rename answered with %j shows %j", async (answer, expected) => {
    const { answers, shown, rename } = harness();
    const done = rename("Budget");
    answers[0]?.resolve(answer);
    await done;
    expect(shown.get("t1")).toBe(expected);
  });

  it("keeps each thread's renames apart", async () => {
    const { answers, shown, rename } = harness();
    shown.set("t2", "Other");
    const one = rename("One", "t1");
    const two = rename("Two", "t2");
    answers[0]?.reject(refused);
    answers[1]?.resolve({ title: "Two" });
    await Promise.all([one, two]);
    expect(shown.get("t1")).toBe("Old");
    expect(shown.get("t2")).toBe("Two");
  });
});
