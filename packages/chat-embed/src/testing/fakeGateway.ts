import type { FetchLike } from "@orvia-studio/sdk";

export interface SeenRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
  redirect: RequestRedirect | undefined;
  signal: AbortSignal | undefined;
}

export type Route = (request: SeenRequest) => Response | Promise<Response>;

/** A fetch that records each request and answers through `route`; a thrown Error is a network failure. */
export function fakeGateway(route: Route) {
  const requests: SeenRequest[] = [];
  const fetchImpl: FetchLike = async (url, init = {}) => {
    const request: SeenRequest = {
      url,
      method: init.method ?? "GET",
      headers: { ...(init.headers as Record<string, string> | undefined) },
      body: typeof init.body === "string" ? JSON.parse(init.body) : undefined,
      redirect: init.redirect,
      signal: init.signal ?? undefined,
    };
    requests.push(request);
    return route(request);
  };
  return { fetchImpl, requests };
}

export function jsonAnswer(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

export interface ScriptedBody {
  /** Text pieces delivered as separate reads. */
  pieces: readonly string[];
  /** How the body ends after the last piece: closed cleanly, or failing the read. */
  end?: "close" | "fail" | "hang";
}

/** An event-stream answer whose body arrives exactly in the given pieces; aborting the request errors the read. */
export function streamAnswer({ pieces, end = "close" }: ScriptedBody, signal?: AbortSignal): Response {
  const encoder = new TextEncoder();
  let index = 0;
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      signal?.addEventListener("abort", () => {
        try {
          controller.error(new DOMException("aborted", "AbortError"));
        } catch {
          // already closed
        }
      });
    },
    pull(controller) {
      const piece = pieces[index++];
      if (piece !== undefined) {
        controller.enqueue(encoder.encode(piece));
        return;
      }
      if (end === "close") controller.close();
      if (end === "fail") controller.error(new TypeError("network error"));
      if (end === "hang") return new Promise<void>(() => {});
    },
  });
  return new Response(body, { status: 200, headers: { "Content-Type": "text/event-stream" } });
}

/** One send-path frame per chunk, then the end marker; with `firstId`, each frame carries its event id. */
export function directFrames(chunks: readonly unknown[], done = true, firstId?: number): string[] {
  const frames = chunks.map(
    (chunk, index) => (firstId === undefined ? "" : `id: ${firstId + index}\n`) + "data: " + JSON.stringify(chunk) + "\n\n",
  );
  return done ? [...frames, "data: [DONE]\n\n"] : frames;
}

/** Followed-turn frames with ids starting at `firstId`. */
export function eventFrames(chunks: readonly unknown[], firstId = 1, done = true): string[] {
  const frames = chunks.map(
    (chunk, index) => `id: ${firstId + index}\nevent: chunk\ndata: ${JSON.stringify({ payload: chunk })}\n\n`,
  );
  return done ? [...frames, "data: [DONE]\n\n"] : frames;
}
