import { createContext, useContext } from "react";
import type { ApprovalDecisionOptions } from "../client";
import type { HistoryRecovery, LastRequest } from "../protocol";

/** One in-flight approval decision, keyed by tool call id in `DecisionGuards.inFlight`. */
export interface InFlightDecision {
  inFlight: boolean;
  approved: boolean;
  notReady: boolean;
  /** Identifies the attempt, so a stale attempt's settle does not clear a newer one. */
  token: object;
  approvalId: string;
}

/** A map whose changes can be watched (useSyncExternalStore). */
export interface ObservableMap<K, V> {
  get(key: K): V | undefined;
  set(key: K, value: V): void;
  delete(key: K): void;
  subscribe(listener: () => void): () => void;
  /** Changes on every write; a snapshot for useSyncExternalStore. */
  version(): number;
}

/** Shared by every card of one view: a call is decided once, and auto-approved at most once. */
export interface DecisionGuards {
  decided: Set<string>;
  autoAttempted: Set<string>;
  inFlight: ObservableMap<string, InFlightDecision>;
}

/**
 * What the transcript's cards act through. Made once per mounted view by the view and handed down
 * through `ChatViewHandleContext`; stable for the view's life.
 */
export interface ChatViewHandle {
  /** The gateway base URL, without a trailing slash. */
  assetBase: string;
  /** Posts a decision to the gateway (retries as the client does). */
  resolveApproval(
    approvalId: string,
    approved: boolean,
    reason?: string,
    acknowledgedReason?: string,
    options?: ApprovalDecisionOptions,
  ): Promise<void>;
  /** Records a decision locally in the chat state (the AI SDK's tool approval response). */
  recordApproval(approvalId: string, approved: boolean, reason?: string): void;
  decisionGuards: DecisionGuards;
  /** GET `<assetBase><path>` with only the bearer token, redirects refused. */
  fetchAttachment(path: string, signal?: AbortSignal): Promise<Blob>;
  isToolAlwaysAllowed(toolName: string): boolean;
  allowToolAlways(toolName: string): void;
  /** Read at render time; the view re-renders when they change. */
  lastRequest(): LastRequest;
  historyRecovery(): HistoryRecovery;
  retryContinuation(): void;
  runHistoryRecovery(): void;
  /** Reads the stored thread back (a card the gateway settled meanwhile shows as it stored it). */
  reloadThread(): void;
  /** Opens an external URL with the system handler on the desktop build; null in a browser. */
  openExternal: ((url: string) => Promise<void>) | null;
  /** The root element carries `data-theme="dark"` (connector icons use their dark variant). */
  isDarkTheme(): boolean;
}

export const ChatViewHandleContext = createContext<ChatViewHandle | null>(null);

export function useChatViewHandle(): ChatViewHandle {
  const handle = useContext(ChatViewHandleContext);
  if (!handle) throw new Error("useChatViewHandle: no chat view above this component");
  return handle;
}

export function createObservableMap<K, V>(): ObservableMap<K, V> {
  const entries = new Map<K, V>();
  const listeners = new Set<() => void>();
  let version = 0;
  const changed = () => {
    version += 1;
    for (const listener of listeners) listener();
  };
  return {
    get: (key) => entries.get(key),
    set(key, value) {
      entries.set(key, value);
      changed();
    },
    delete(key) {
      if (entries.delete(key)) changed();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    version: () => version,
  };
}

export function createDecisionGuards(): DecisionGuards {
  return { decided: new Set(), autoAttempted: new Set(), inFlight: createObservableMap() };
}
