import { createContext } from "react";
import { useViewContext } from "./useViewContext";
import type { HistoryRecovery, LastRequest } from "../protocol";

/**
 * The turn state a card shows and the turn actions it offers: made once per mounted view and handed
 * down through `ThreadRuntimeContext`; stable for the view's life.
 */
export interface ThreadRuntime {
  /** Read at render time; the view re-renders when they change. */
  lastRequest(): LastRequest;
  historyRecovery(): HistoryRecovery;
  retryContinuation(): void;
  runHistoryRecovery(): void;
  /** Reads the stored thread back (a card the gateway settled meanwhile shows as it stored it). */
  reloadThread(): void;
}

export const ThreadRuntimeContext = createContext<ThreadRuntime | null>(null);

export const useThreadRuntime = (): ThreadRuntime => useViewContext(ThreadRuntimeContext);
