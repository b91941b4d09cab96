import { describe, expect, it } from "vitest";
import { TurnActivity, type Activity, type ActivityEvent } from "./turnActivity";

/** Brings a fresh machine into `state` the way the session does. */
function machineIn(state: Activity): TurnActivity {
  const machine = new TurnActivity();
  const path: Record<Activity, ActivityEvent[]> = {
    idle: [],
    following: ["follow"],
    retrying: ["retry"],
    polling: ["poll"],
  };
  for (const event of path[state]) expect(machine.start(event)).not.toBeNull();
  expect(machine.state).toBe(state);
  return machine;
}

describe("what the session may start while it holds the view", () => {
  // Every state against every event: the state it leads to, or null where it is refused.
  it.each<[Activity, ActivityEvent, Activity | null]>([
    ["idle", "follow", "following"],
    ["idle", "retry", "retrying"],
    ["idle", "poll", "polling"],
    ["following", "follow", null],
    ["following", "retry", null],
    ["following", "poll", null],
    ["retrying", "follow", "following"],
    ["retrying", "retry", null],
    ["retrying", "poll", null],
    ["polling", "follow", "following"],
    ["polling", "retry", "retrying"],
    ["polling", "poll", null],
  ])("%s + %s → %s", (state, event, next) => {
    const machine = machineIn(state);
    const ticket = machine.start(event);
    expect(ticket === null).toBe(next === null);
    expect(machine.state).toBe(next ?? state);
  });

  it("only the activity holding the view ends it: one that was taken over ends nothing", () => {
    const machine = new TurnActivity();
    const poll = machine.start("poll")!;
    const follow = machine.start("follow")!;
    machine.end(poll);
    expect(machine.state).toBe("following");
    expect(machine.holds(poll)).toBe(false);
    machine.end(follow);
    expect(machine.state).toBe("idle");
  });
});
