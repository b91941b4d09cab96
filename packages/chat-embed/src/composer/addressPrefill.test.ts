import { describe, expect, it } from "vitest";
import { readAddressPrefill } from "./addressPrefill";

describe("readAddressPrefill", () => {
  it.each([
    ["https://studio.example/?q=hello&x=1#a", { text: "hello", address: "/?x=1#a" }],
    ["https://studio.example/c/abc?x=1&q=%20hi%20#frag", { text: " hi ", address: "/c/abc?x=1#frag" }],
    ["https://studio.example/?q=a%2Bb%26c", { text: "a+b&c", address: "/" }],
    ["https://studio.example/?q=%20%20", null],
    ["https://studio.example/?x=1", null],
    ["https://studio.example/?q=", null],
  ])("%s", (href, expected) => {
    expect(readAddressPrefill(href)).toEqual(expected);
  });

  it("cuts the text to 2000 characters without splitting a character", () => {
    const long = "😀".repeat(2500);
    const prefill = readAddressPrefill("https://studio.example/?q=" + encodeURIComponent(long));
    expect(Array.from(prefill!.text)).toHaveLength(2000);
    expect(prefill!.text).toBe("😀".repeat(2000));
  });
});
