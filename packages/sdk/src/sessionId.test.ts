import { describe, expect, it } from "vitest";
import { generateSessionId } from "./sessionId";

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const filledWith = (byte: number) => ({
  getRandomValues: (bytes: Uint8Array) => bytes.fill(byte),
});

describe("generateSessionId", () => {
  it("uses the platform's randomUUID when there is one", () => {
    expect(generateSessionId({ randomUUID: () => "from-platform", ...filledWith(0) })).toBe("from-platform");
  });

  it.each([
    [0x00, "00000000-0000-4000-8000-000000000000"],
    [0xff, "ffffffff-ffff-4fff-bfff-ffffffffffff"],
    [0x5a, "5a5a5a5a-5a5a-4a5a-9a5a-5a5a5a5a5a5a"],
  ])("stamps version and variant bits on random bytes %i", (byte, expected) => {
    expect(generateSessionId(filledWith(byte))).toBe(expected);
  });

  it("still makes a version-4 id without any cryptographic source", () => {
    const ids = new Set(Array.from({ length: 20 }, () => generateSessionId({})));
    for (const id of ids) expect(id).toMatch(UUID_V4);
    expect(ids.size).toBe(20);
  });
});
