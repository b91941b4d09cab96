import { pageFetch, type FetchLike } from "@orvia-studio/sdk";
import type { UIMessage } from "ai";
import { useEffect, useMemo, useRef, useState } from "react";
import { createChatClient } from "../client";
import { ChatView } from "./ChatView";
import type { OrviaChatProps } from "./types";

type Hydration =
  | { state: "reading" }
  | { state: "ready"; messages: UIMessage[]; liveTurnId: string | null }
  | { state: "failed" };

/**
 * The reusable chat component. Hosts key it per thread; a thread marked `hydrate` is read from the
 * gateway here before the conversation mounts.
 */
export function OrviaChat(props: OrviaChatProps) {
  const onAuthError = useRef(props.onAuthError);
  onAuthError.current = props.onAuthError;
  const baseFetch = props.session.fetchImpl ?? pageFetch;
  const fetchImpl = useMemo<FetchLike>(
    () => async (input, init) => {
      const response = await baseFetch(input, init);
      if (response.status === 401) onAuthError.current?.();
      return response;
    },
    [baseFetch],
  );

  const { thread } = props;
  const needsRead = thread.hydrate === true && thread.id !== null && thread.initialMessages === undefined;
  const [hydration, setHydration] = useState<Hydration>(() =>
    needsRead
      ? { state: "reading" }
      : { state: "ready", messages: thread.initialMessages ?? [], liveTurnId: thread.liveTurnId ?? null },
  );
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    if (!needsRead || thread.id === null) return;
    let current = true;
    const client = createChatClient({
      gatewayBaseUrl: props.session.baseUrl,
      getToken: props.session.getToken,
      fetchImpl,
    });
    setHydration({ state: "reading" });
    client.getThread(thread.id).then(
      (detail) => {
        if (current) setHydration({ state: "ready", messages: detail.messages, liveTurnId: detail.liveTurn?.turnId ?? null });
      },
      () => {
        if (!current) return;
        // An editable view starts empty but keeps the thread id for its first send.
        setHydration(props.readOnly ? { state: "failed" } : { state: "ready", messages: [], liveTurnId: null });
      },
    );
    return () => {
      current = false;
    };
    // Read once per mount and per retry; hosts remount for another thread.
  }, [attempt]);

  if (hydration.state === "reading") return <div className={props.className} />;
  if (hydration.state === "failed") {
    return (
      <div className={["ochat-view", props.className].filter(Boolean).join(" ")}>
        <div className="ochat-hydrate-failed" role="alert">
          <p>This captured result could not be loaded. Retry to read the saved result.</p>
          <button type="button" className="ochat-button" onClick={() => setAttempt((value) => value + 1)}>
            Retry captured result
          </button>
        </div>
      </div>
    );
  }
  return (
    <ChatView
      {...props}
      key={attempt}
      thread={{ ...thread, initialMessages: hydration.messages, liveTurnId: hydration.liveTurnId }}
      fetchImpl={fetchImpl}
    />
  );
}
