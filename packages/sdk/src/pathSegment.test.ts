import { describe, expect, it } from "vitest";
import { pathSegment } from "./pathSegment";

describe("pathSegment", () => {
  it.each([
    ["3f2a9c1e-0b7d-4c55-9a61-2f0e8d4b7c10", "3f2a9c1e-0b7d-4c55-9a61-2f0e8d4b7c10"],
    ["a b", "a%20b"],
    ["../admin", "..%2Fadmin"],
    ["x?y#z", "x%3Fy%23z"],
    ["%2e%2e", "%252e%252e"],
    ["...", "..."],
    ["héllo", "h%C3%A9llo"],
  ])("encodes %j as one segment %j", (id, segment) => {
    expect(pathSegment(id)).toBe(segment);
  });

  it("keeps an encoded id inside the path it is placed in", () => {
    const url = new URL("https://gw.example/api/tools/" + pathSegment("../../auth/exchange"));
    expect(url.pathname).toBe("/api/tools/..%2F..%2Fauth%2Fexchange");
  });

  it.each([
    ["", 'invalid path segment: ""'],
    [".", 'invalid path segment: "."'],
    ["..", 'invalid path segment: ".."'],
    [7, "invalid path segment: number"],
  ])("refuses %j", (id, message) => {
    expect(() => pathSegment(id as string)).toThrow(message);
  });
});
