import type { FetchLike } from "../fetchLike";

export interface RecordedRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | undefined;
  signal: AbortSignal | undefined;
}

type Reply = Response | Error | ((request: RecordedRequest) => Response | Promise<Response>);

/** A fetch that records every call and answers with the given reply (an Error is thrown as a network failure). */
export function fakeFetch(reply: Reply = json(200, {})) {
  const calls: RecordedRequest[] = [];
  const fetchImpl: FetchLike = async (input, init = {}) => {
    const request: RecordedRequest = {
      url: input,
      method: init.method ?? "GET",
      headers: { ...(init.headers as Record<string, string> | undefined) },
      body: init.body as string | undefined,
      signal: init.signal ?? undefined,
    };
    calls.push(request);
    if (reply instanceof Error) throw reply;
    return typeof reply === "function" ? reply(request) : reply.clone();
  };
  return { fetchImpl, calls };
}

export function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

export function text(status: number, body: string): Response {
  return new Response(body, { status });
}
