import { invoke } from "./bridge";
import { HTTP_FETCH, HTTP_FETCH_CANCEL } from "./commands";

interface ResponseHead {
  status: number;
  statusText: string;
  headers: [string, string][];
}

type BodyMessage = { chunk: string } | { end: true } | { error: string };

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let offset = 0; offset < bytes.length; offset += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(offset, offset + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

function responseHeaders(pairs: [string, string][]): Headers {
  const headers = new Headers();
  for (const [name, value] of pairs) {
    try {
      headers.append(name, value);
    } catch {
      // A header the page's Headers object cannot hold is dropped, as a browser would.
    }
  }
  return headers;
}

function newRequestId(): string {
  return typeof crypto.randomUUID === "function"
    ? crypto.randomUUID()
    : `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

/**
 * `fetch` through the desktop shell's HTTP client: the response body is a stream fed chunk by chunk
 * as the native side receives it, and `init.signal` cancels the native request.
 */
export async function desktopFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const request = new Request(input, init);
  const signal = init?.signal ?? (input instanceof Request ? input.signal : undefined);
  if (signal?.aborted) throw abortReason(signal);

  const method = request.method.toUpperCase();
  const payload =
    method === "GET" || method === "HEAD" ? null : new Uint8Array(await request.arrayBuffer());
  const requestId = newRequestId();

  let controller!: ReadableStreamDefaultController<Uint8Array>;
  let settled = false;
  const cancelNative = () => {
    invoke(HTTP_FETCH_CANCEL, { requestId }).catch(() => undefined);
  };
  const finish = () => {
    settled = true;
    signal?.removeEventListener("abort", onAbort);
  };
  const onAbort = () => {
    if (settled) return;
    finish();
    controller.error(abortReason(signal!));
    cancelNative();
  };
  const body = new ReadableStream<Uint8Array>({
    start(streamController) {
      controller = streamController;
    },
    cancel() {
      if (settled) return;
      finish();
      cancelNative();
    },
  });
  const onMessage = (message: unknown) => {
    if (settled) return;
    const received = message as BodyMessage;
    if ("chunk" in received) {
      controller.enqueue(fromBase64(received.chunk));
    } else if ("end" in received) {
      finish();
      controller.close();
    } else if ("error" in received) {
      finish();
      controller.error(new TypeError(received.error));
    }
  };
  signal?.addEventListener("abort", onAbort, { once: true });

  let head: ResponseHead;
  try {
    head = await invoke<ResponseHead>(
      HTTP_FETCH,
      {
        requestId,
        url: request.url,
        method,
        headers: [...request.headers],
        body: payload ? toBase64(payload) : null,
      },
      { onMessage },
    );
  } catch (error) {
    finish();
    if (signal?.aborted) throw abortReason(signal);
    throw new TypeError(typeof error === "string" ? error : String(error));
  }

  const nullBody = method === "HEAD" || NULL_BODY_STATUSES.has(head.status);
  return new Response(nullBody ? null : body, {
    status: head.status,
    statusText: head.statusText,
    headers: responseHeaders(head.headers),
  });
}
