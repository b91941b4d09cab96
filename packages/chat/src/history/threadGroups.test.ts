import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ChatThread } from "@orvia-studio/chat-embed";
import { displayTitle, filterThreads, groupThreads } from "./threadGroups";

// Local calendar times: grouping is by the user's days, not UTC days.
const local = (month: number, day: number, hour = 12, minute = 0) =>
  new Date(2026, month, day, hour, minute).toISOString();
const NOW = new Date(2026, 2, 10, 0, 1);

const labelOf = (thread: ChatThread) => groupThreads([thread], NOW)[0]?.label;

describe("groupThreads", () => {
  it.each([
    ["yesterday 23:59, seen at 00:01", "Yesterday", local(2, 9, 23, 59)],
    ["yesterday 00:00", "Yesterday", local(2, 9, 0, 0)],
    ["today 00:00", "Today", local(2, 10, 0, 0)],
    ["later today", "Today", local(2, 10, 22)],
    ["next month (future)", "Today", local(3, 2)],
    ["two days ago", "Previous 7 Days", local(2, 8, 23, 59)],
    ["seven days ago", "Previous 7 Days", local(2, 3, 0, 0)],
    ["eight days ago, late", "Older", local(2, 2, 23, 59)],
    ["across a month end", "Older", local(1, 28)],
    ["no date", "Recent", undefined],
    ["unreadable date", "Recent", "not a date"],
  ])("%s → %s", (_case, expected, createdAt) => {
    const thread: ChatThread = createdAt === undefined ? { id: "t" } : { id: "t", createdAt };
    expect(labelOf(thread)).toBe(expected);
  });

  it("orders groups, keeps the list order in Recent and puts the newest first elsewhere", () => {
    const threads: ChatThread[] = [
      { id: "old-a", createdAt: local(0, 5) },
      { id: "fresh-2" },
      { id: "today-early", createdAt: local(2, 10, 0, 0) },
      { id: "old-b", createdAt: local(1, 1) },
      { id: "fresh-1" },
      { id: "today-late", createdAt: local(2, 10, 0, 1) },
    ];
    expect(groupThreads(threads, NOW).map((group) => [group.label, group.threads.map((t) => t.id)])).toEqual([
      ["Recent", ["fresh-2", "fresh-1"]],
      ["Today", ["today-late", "today-early"]],
      ["Older", ["old-b", "old-a"]],
    ]);
  });

  it("gives no groups for no threads", () => {
    expect(groupThreads([], NOW)).toEqual([]);
  });
});

describe("groupThreads across a daylight-saving change", () => {
  const zone = process.env["TZ"];
  beforeAll(() => {
    process.env["TZ"] = "America/New_York";
  });
  afterAll(() => {
    if (zone === undefined) delete process.env["TZ"];
    else process.env["TZ"] = zone;
  });

  // Clocks went forward on 8 March 2026 there: that calendar day had 23 hours.
  it.each([
    ["the short day itself", "Yesterday", [2, 8, 12]],
    ["the day before it", "Previous 7 Days", [2, 7, 23, 59]],
    ["eight days before", "Older", [2, 1, 0, 0]],
  ] as const)("%s → %s", (_case, expected, [month, day, hour, minute]) => {
    const now = new Date(2026, 2, 9, 0, 1);
    const thread = { id: "t", createdAt: new Date(2026, month, day, hour, minute ?? 0).toISOString() };
    expect(groupThreads([thread], now)[0]?.label).toBe(expected);
  });
});

describe("filterThreads", () => {
  const threads: ChatThread[] = [
    { id: "1", title: "Weekly digest" },
    { id: "2", title: "Budget review" },
    { id: "3" },
    { id: "4", title: "" },
  ];

  it.each([
    ["", ["1", "2", "3", "4"]],
    ["   ", ["1", "2", "3", "4"]],
    ["  WEEK ", ["1"]],
    ["e", ["1", "2", "3", "4"]],
    ["new chat", ["3", "4"]],
    ["digest review", []],
  ])("query %j keeps %j", (query, ids) => {
    expect(filterThreads(threads, query).map((thread) => thread.id)).toEqual(ids);
  });

  it("shows untitled threads as New chat", () => {
    expect(threads.map(displayTitle)).toEqual(["Weekly digest", "Budget review", "New chat", "New chat"]);
  });
});
