import { describe, expect, it, vi } from "vitest";
import { createAttachmentOutbox } from "./attachmentOutbox";

function fakeObjectUrls() {
  let next = 0;
  return { create: vi.fn(() => `blob:preview-${++next}`), revoke: vi.fn() };
}

describe("createAttachmentOutbox", () => {
  it("keeps uploaded attachments until they are removed, revoking image previews", () => {
    const urls = fakeObjectUrls();
    const outbox = createAttachmentOutbox(urls);
    const listener = vi.fn();
    outbox.subscribe(listener);

    outbox.add({ id: "a1", mediaType: "image/png", filename: "shot.png" }, new Blob(["x"]));
    outbox.add({ id: "a2", mediaType: "application/pdf", filename: "plan.pdf" }, new Blob(["x"]));
    outbox.add({ id: "a3", mediaType: "text/csv", filename: "rows.csv" });
    const afterAdds = outbox.snapshot();

    expect(afterAdds.map(({ kind, previewUrl }) => [kind, previewUrl])).toEqual([
      ["image", "blob:preview-1"],
      ["document", null],
      ["file", null],
    ]);
    expect(outbox.peekIds()).toEqual(["a1", "a2", "a3"]);
    expect(outbox.peekIds()).toEqual(["a1", "a2", "a3"]);
    expect(outbox.snapshot()).toBe(afterAdds);

    outbox.remove(["a1", "a3"]);
    expect(outbox.peekIds()).toEqual(["a2"]);
    expect(urls.revoke).toHaveBeenCalledWith("blob:preview-1");
    expect(urls.revoke).toHaveBeenCalledOnce();
    expect(listener).toHaveBeenCalledTimes(4);
  });

  it("ignores unknown ids and a repeated id, and stops notifying after unsubscribe", () => {
    const outbox = createAttachmentOutbox(fakeObjectUrls());
    const listener = vi.fn();
    const unsubscribe = outbox.subscribe(listener);
    outbox.add({ id: "a1", mediaType: "text/plain", filename: "a.txt" });
    outbox.add({ id: "a1", mediaType: "text/plain", filename: "a.txt" });
    const snapshot = outbox.snapshot();
    outbox.remove(["missing"]);
    expect(outbox.snapshot()).toBe(snapshot);
    expect(listener).toHaveBeenCalledOnce();
    unsubscribe();
    outbox.remove(["a1"]);
    expect(listener).toHaveBeenCalledOnce();
    expect(outbox.peekIds()).toEqual([]);
  });
});
