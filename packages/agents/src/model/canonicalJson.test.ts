import { describe, expect, it } from "vitest";
import shared from "../../../../tests/cases/canonical-json.json";
import { canonicalDraftHash, canonicalJson, CanonicalDepthError, sha256Hex } from "./canonicalJson";

describe("canonical JSON, shared with the gateway", () => {
  it.each(shared.cases)("$name", async ({ input, canonical, sha256 }) => {
    const text = canonicalJson(JSON.parse(input));
    expect(text).toBe(canonical);
    await expect(sha256Hex(text)).resolves.toBe(sha256);
  });
});

describe("canonical JSON in the browser only", () => {
  it("leaves out undefined members but writes undefined array items as null", () => {
    expect(canonicalJson({ b: 1, a: undefined })).toBe('{"b":1}');
    expect(canonicalJson([undefined, 1])).toBe("[null,1]");
  });

  it("refuses a value nested 256 deep and accepts one level less", () => {
    const nest = (levels: number): unknown => (levels === 0 ? 1 : [nest(levels - 1)]);
    expect(() => canonicalJson(nest(255))).not.toThrow();
    expect(() => canonicalJson(nest(256))).toThrow(CanonicalDepthError);
    expect(() => canonicalJson(nest(256))).toThrow(
      "This saved draft is too deeply nested to test. Ask Kestrune to simplify it.",
    );
  });

  it("hashes the saved version with the draft, so a version bump alone changes the hash", async () => {
    const draft = { name: "Renamed" };
    const first = await canonicalDraftHash({ version: 3, draft });
    expect(first).toBe(await sha256Hex('{"draft":{"name":"Renamed"},"version":3}'));
    expect(await canonicalDraftHash({ version: 4, draft })).not.toBe(first);
  });
});
