import { describe, expect, it, vi } from "vitest";
import { SESSION_EXPIRED_ATTACH_TEXT, uploadAttachment } from "./uploadAttachment";

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

describe("uploadAttachment", () => {
  it("posts the bytes with the file's type, encoded name and bearer token only, refusing redirects", async () => {
    const fetchImpl = vi.fn(async (_url: string, _init?: RequestInit) =>
      json(201, { attachment: { id: "att-1", mediaType: "text/csv", filename: "Q3 plan.csv" } }),
    );
    const file = new File(["a,b"], "Q3 plan/ü.csv", { type: "text/csv" });

    const result = await uploadAttachment({ baseUrl: "https://gw.example/", getToken: () => "tok", fetchImpl }, file);

    expect(result).toEqual({ id: "att-1", mediaType: "text/csv", filename: "Q3 plan.csv" });
    const [url, init] = fetchImpl.mock.calls[0]!;
    expect(url).toBe("https://gw.example/chat/attachments");
    expect(init).toMatchObject({ method: "POST", body: file, redirect: "error" });
    expect(init?.headers).toEqual({
      "Content-Type": "text/csv",
      "X-Attachment-Filename": "Q3%20plan%2F%C3%BC.csv",
      Authorization: "Bearer tok",
    });
  });

  it("sends an untyped file as application/octet-stream and keeps its own name when the answer omits one", async () => {
    const fetchImpl = vi.fn(async (_url: string, _init?: RequestInit) => json(200, { attachment: { id: "att-2" } }));
    const file = new File(["x"], "blob.bin");
    const result = await uploadAttachment({ baseUrl: "https://gw.example", getToken: () => "tok", fetchImpl }, file);
    expect((fetchImpl.mock.calls[0]![1]?.headers as Record<string, string>)["Content-Type"]).toBe(
      "application/octet-stream",
    );
    expect(result).toEqual({ id: "att-2", mediaType: "application/octet-stream", filename: "blob.bin" });
  });

  it.each([
    ["the gateway's error text", async () => json(413, { error: "Attachment too large" }), "Attachment too large"],
    ["a refusal without error text", async () => json(500, { code: "x" }), "Could not attach a.txt"],
    ["a refusal with a non-JSON body", async () => new Response("oops", { status: 502 }), "Could not attach a.txt"],
    ["a refused redirect", async (): Promise<Response> => Promise.reject(new TypeError("Failed to fetch")), "Could not attach a.txt"],
    ["a 2xx answer without an attachment id", async () => json(200, { attachment: {} }), "Could not attach a.txt"],
  ])("fails with %s", async (_case, answer, message) => {
    const fetchImpl = vi.fn(answer);
    const file = new File(["x"], "a.txt", { type: "text/plain" });
    await expect(uploadAttachment({ baseUrl: "https://gw.example", getToken: () => "tok", fetchImpl }, file)).rejects.toThrow(
      new Error(message),
    );
  });

  it("refuses without a token and makes no request", async () => {
    const fetchImpl = vi.fn();
    const file = new File(["x"], "a.txt");
    await expect(uploadAttachment({ baseUrl: "https://gw.example", getToken: () => null, fetchImpl }, file)).rejects.toThrow(
      SESSION_EXPIRED_ATTACH_TEXT,
    );
    expect(fetchImpl).not.toHaveBeenCalled();
  });
});
