import { strFromU8, unzipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { versionZip, zipName } from "./versionZip";

describe("version zip", () => {
  it("holds exactly the stored files, text as UTF-8 and Base64 decoded", async () => {
    const zip = await versionZip([
      { path: "index.html", encoding: "utf8", content: "<h1>Café</h1>" },
      { path: "img/dot.png", encoding: "base64", content: "AAEC/w==" },
    ]);
    const entries = unzipSync(zip);
    expect(Object.keys(entries).sort()).toEqual(["img/dot.png", "index.html"]);
    expect(strFromU8(entries["index.html"]!)).toBe("<h1>Café</h1>");
    expect([...entries["img/dot.png"]!]).toEqual([0, 1, 2, 255]);
  });

  it.each(["../secrets.txt", "/etc/passwd", "C:\\boot.ini", "a\\..\\..\\b"])("refuses the unsafe path %j", async (path) => {
    await expect(versionZip([{ path, encoding: "utf8", content: "" }])).rejects.toThrow(/^Unsafe file path: /);
  });

  it("names the archive after the app and version", () => {
    expect(zipName("Quarter Close", 3)).toBe("Quarter Close-v3.zip");
  });
});
