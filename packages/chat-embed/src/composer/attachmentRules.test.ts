import { describe, expect, it } from "vitest";
import shared from "../../../../tests/cases/attachment-types.json";
import {
  ACCEPTED_ATTACHMENT_TYPES,
  MAX_ATTACHMENT_BYTES,
  attachmentKind,
  attachmentRefusal,
  formatFileSize,
} from "./attachmentRules";

describe("formatFileSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "2 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [10485761, "10.0 MB"],
    [15938355, "15.2 MB"],
  ])("%i bytes read %j", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe("attachmentRefusal", () => {
  it.each([
    [{ name: "notes.txt", size: 0 }, 0, "notes.txt is empty"],
    [{ name: "deck.pdf", size: 10485761 }, 0, "deck.pdf is 10.0 MB — the limit is 10.0 MB"],
    [{ name: "deck.pdf", size: 10485760 }, 0, null],
    [{ name: "a.png", size: 10 }, 9, null],
    [{ name: "a.png", size: 10 }, 10, "You can attach up to 10 files per message"],
    [{ name: "empty.png", size: 0 }, 10, "empty.png is empty"],
  ])("%j with %i held", (file, held, expected) => {
    expect(attachmentRefusal(file, held)).toBe(expected);
  });
});

describe("attachmentKind", () => {
  it.each([
    ["image/png", "image"],
    ["image/webp", "image"],
    ["application/pdf", "document"],
    ["text/csv", "file"],
    ["application/octet-stream", "file"],
  ])("%s is a %s", (mediaType, kind) => {
    expect(attachmentKind(mediaType)).toBe(kind);
  });
});

describe("the attachment rule the gateway shares", () => {
  it("offers exactly the types the attachment route takes, up to its size limit", () => {
    expect([...ACCEPTED_ATTACHMENT_TYPES]).toEqual(shared.accepted);
    for (const type of shared.refused) expect(ACCEPTED_ATTACHMENT_TYPES).not.toContain(type);
    expect(MAX_ATTACHMENT_BYTES).toBe(shared.maxBytes);
  });
});
