import { describe, expect, it } from "vitest";
import { reportOs } from "./reportEnrollment";

describe("reportOs", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15", "windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["", "linux"],
  ])("%s → %s", (userAgent, os) => {
    expect(reportOs(userAgent)).toBe(os);
  });
});
