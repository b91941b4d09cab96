import { describe, expect, it } from "vitest";
import { expiryText } from "./expiry";

const opened = Date.parse("2026-12-16T12:00:00Z");

describe("expiryText", () => {
  it.each([
    ["2026-12-15T12:00:00Z", "Expired — the tool is back to asking"],
    ["2026-12-16T12:00:00Z", "Expired — the tool is back to asking"],
    ["2026-12-16T12:00:01Z", "Expires tomorrow"],
    ["2026-12-17T12:00:00Z", "Expires tomorrow"],
    ["2026-12-17T12:00:01Z", "Expires in 2 days"],
    ["2027-01-15T12:00:00Z", "Expires in 30 days"],
    ["next month", "Time-limited grant"],
  ])("%s → %s", (expiresAt, text) => {
    expect(expiryText(expiresAt, opened)).toBe(text);
  });
});
