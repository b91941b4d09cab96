import { strToU8, zipSync, type Zippable } from "fflate";
import { describe, expect, it } from "vitest";
import { bytesToBase64, fileEncoding } from "./fileEntries";
import { unpackZip } from "./unpackZip";

const numbered = (count: number): Zippable =>
  Object.fromEntries(Array.from({ length: count }, (_, i) => [`f${i}.js`, strToU8(`// ${i}`)]));

// Rewrites every declared uncompressed size (local headers and central directory) to `size`.
function lieAboutSizes(zip: Uint8Array, size: number): Uint8Array {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  for (let at = 0; at + 4 <= zip.length; at++) {
    const signature = view.getUint32(at, true);
    if (signature === 0x04034b50) view.setUint32(at + 22, size, true);
    if (signature === 0x02014b50) view.setUint32(at + 24, size, true);
  }
  return zip;
}

describe("unpacking an uploaded zip", () => {
  it("keeps files with the encoding their extension calls for and skips folders and dot-files", async () => {
    const zip = zipSync({
      "index.html": strToU8("<h1>héllo</h1>"),
      "assets/": {},
      "assets/logo.PNG": new Uint8Array([0, 255, 10]),
      "assets/.DS_Store": strToU8("x"),
      "__MACOSX/._index.html": strToU8("x"),
      ".env": strToU8("SECRET=1"),
    });
    expect(await unpackZip(zip)).toEqual([
      { path: "index.html", content: "<h1>héllo</h1>", encoding: "utf8" },
      { path: "assets/logo.PNG", content: "AP8K", encoding: "base64" },
    ]);
  });

  it("takes 50 files and refuses the 51st", async () => {
    expect(await unpackZip(zipSync(numbered(50)))).toHaveLength(50);
    await expect(unpackZip(zipSync(numbered(51)))).rejects.toThrow(
      "This zip has 51 files — the limit is 50 files per app.",
    );
  });

  it.each(["a/../../x", "/etc/passwd", "C:/boot.ini", "a\\..\\..\\x"])("refuses the path %s", async (name) => {
    await expect(unpackZip(zipSync({ "ok.html": strToU8("ok"), [name]: strToU8("x") }))).rejects.toThrow(
      "Unsafe file path: " + name.replace(/\\/g, "/"),
    );
  });

  it("refuses an archive declaring more than 5 MiB before inflating it", async () => {
    const bomb = zipSync({ "a.txt": new Uint8Array(3 * 1024 * 1024), "b.txt": new Uint8Array(3 * 1024 * 1024) });
    await expect(unpackZip(bomb)).rejects.toThrow("This zip is 6.0 MB decompressed — the limit is 5.0 MB per app.");
  });

  it("stops an archive that understates its sizes once the real total passes the limit", async () => {
    const bomb = lieAboutSizes(zipSync({ "big.txt": new Uint8Array(64 * 1024 * 1024) }, { level: 9 }), 100);
    expect(bomb.length).toBeLessThan(100_000);
    const error = await unpackZip(bomb).then(
      () => null,
      (refusal: unknown) => refusal,
    );
    const shown = /^This zip is (\d+\.\d) MB decompressed — the limit is 5\.0 MB per app\.$/.exec(String((error as Error)?.message));
    // It stops within one inflated slice of the limit, far short of the 64 MiB inside.
    expect(Number(shown?.[1])).toBeGreaterThan(5);
    expect(Number(shown?.[1])).toBeLessThan(10);
  });

  it("refuses what is not a zip", async () => {
    await expect(unpackZip(strToU8("plain text, not an archive"))).rejects.toThrow();
  });
});

describe("file encodings", () => {
  it.each([
    ["index.HTML", "utf8"],
    ["a.css", "utf8"],
    ["a.js", "utf8"],
    ["a.svg", "utf8"],
    ["data.json", "utf8"],
    ["photo.png", "base64"],
    ["README", "base64"],
    ["a.jsx", "base64"],
  ])("%s is %s", (path, encoding) => {
    expect(fileEncoding(path)).toBe(encoding);
  });

  it("encodes bytes past one chunk as one Base64 text", () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, i) => i % 256);
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});
