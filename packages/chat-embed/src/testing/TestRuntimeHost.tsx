import { AssistantRuntimeProvider, useExternalStoreRuntime, type ThreadMessage } from "@assistant-ui/react";
import type { ReactNode } from "react";

const NO_MESSAGES: readonly ThreadMessage[] = [];

/** An assistant-ui runtime with no messages, for components that read the composer or stop a run. */
export function TestRuntimeHost(props: { running?: boolean; onCancel?: () => void; children: ReactNode }) {
  const runtime = useExternalStoreRuntime({
    messages: NO_MESSAGES,
    isRunning: props.running ?? false,
    onNew: async () => {},
    onCancel: async () => props.onCancel?.(),
  });
  return <AssistantRuntimeProvider runtime={runtime}>{props.children}</AssistantRuntimeProvider>;
}
