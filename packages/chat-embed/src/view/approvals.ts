import { createContext } from "react";
import { useViewContext } from "./useViewContext";
import type { ApprovalDecision } from "../client";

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
 * How a card decides an approval: made once per mounted view and handed down through
 * `ApprovalsContext`; stable for the view's life.
 */
export interface Approvals {
  /** Posts a decision to the gateway (retries as the client does). */
  resolveApproval(...decision: ApprovalDecision): Promise<void>;
  /** Records a decision locally in the chat state (the AI SDK's tool approval response). */
  recordApproval(approvalId: string, approved: boolean, reason?: string): void;
  decisionGuards: DecisionGuards;
  isToolAlwaysAllowed(toolName: string): boolean;
  allowToolAlways(toolName: string): void;
}

export const ApprovalsContext = createContext<Approvals | null>(null);

export const useApprovals = (): Approvals => useViewContext(ApprovalsContext);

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
