import { GatewayAuthError } from "@orvia-studio/sdk";
import { describe, expect, it } from "vitest";
import type { PollAnswer } from "../client/agentsClient";
import { readRun } from "../model/runs";
import { followRun, LOST_RUN_TEXT, UNTRACKED_RUN_TEXT } from "./followRun";
import { createLatestRequest } from "./latestRequest";

const run = (status: string): PollAnswer => ({ kind: "run", run: readRun({ runId: "r", status })! });
const failure = new TypeError("Failed to fetch");

/** A client that answers each poll from the script and a clock that only moves when slept. */
function scripted(script: Array<PollAnswer | Error>) {
  let clock = 0;
  const sleeps: number[] = [];
  const waits: number[] = [];
  const deps = {
    client: {
      pollRun: async (_runId: string, wait: number) => {
        waits.push(wait);
        const next = script.shift();
        if (!next) throw new Error("polled past the script");
        if (next instanceof Error) throw next;
        return next;
      },
    },
    signal: new AbortController().signal,
    now: () => clock,
    sleep: async (ms: number) => {
      sleeps.push(ms);
      clock += ms;
    },
  };
  return { deps, sleeps, waits };
}

describe("following a run", () => {
  it("two failed polls then a readable run reset the count, and three in a row stop", async () => {
    const { deps, sleeps } = scripted([failure, { kind: "unavailable" }, run("running"), failure, failure, failure]);
    await expect(followRun("r", deps)).resolves.toEqual({ kind: "stopped", text: LOST_RUN_TEXT });
    expect(sleeps).toEqual([2000, 2000, 1000, 2000, 2000]);
  });

  it("long-polls with wait 25 until the run leaves running", async () => {
    const { deps, waits } = scripted([run("running"), run("needs_attention")]);
    await expect(followRun("r", deps)).resolves.toMatchObject({ kind: "ended", run: { status: "needs_attention" } });
    expect(waits).toEqual([25, 25]);
  });

  it("does not wait again when a long poll already took a second", async () => {
    const { deps, sleeps } = scripted([run("running"), run("succeeded")]);
    const slow = { ...deps, now: (() => { let t = 0; return () => (t += 1500); })() };
    await followRun("r", slow);
    expect(sleeps).toEqual([]);
  });

  it.each([[{ kind: "gone" } as const], [{ kind: "disabled", error: "off" } as const]])("stops untracked on %j", async (answer) => {
    const { deps } = scripted([answer]);
    await expect(followRun("r", deps)).resolves.toEqual({ kind: "stopped", text: UNTRACKED_RUN_TEXT });
  });

  it("lets the signed-out error through at once", async () => {
    const { deps } = scripted([new GatewayAuthError()]);
    await expect(followRun("r", deps)).rejects.toBeInstanceOf(GatewayAuthError);
  });
});

describe("latest request", () => {
  it("applies only the newest operation's answer and aborts the one it replaced", () => {
    const requests = createLatestRequest();
    const first = requests.begin();
    const second = requests.begin();
    const applied: string[] = [];
    expect(first.signal.aborted).toBe(true);
    expect(first.settle("old", (answer) => applied.push(answer))).toBe(false);
    expect(second.settle("new", (answer) => applied.push(answer))).toBe(true);
    expect(applied).toEqual(["new"]);
  });

  it("refuses every answer once closed", () => {
    const requests = createLatestRequest();
    const operation = requests.begin();
    requests.close();
    expect(operation.signal.aborted).toBe(true);
    expect(operation.isCurrent()).toBe(false);
    expect(requests.begin().isCurrent()).toBe(false);
  });
});
