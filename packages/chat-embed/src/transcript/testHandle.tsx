import { render, type RenderResult } from "@testing-library/react";
import type { ReactNode } from "react";
import { vi } from "vitest";
import { ChatViewHandleContext, createDecisionGuards, type ChatViewHandle } from "../view/handle";

/** A view handle for component tests: every action a spy, the gateway at https://gw.test. */
export function testHandle(overrides: Partial<ChatViewHandle> = {}): ChatViewHandle {
  return {
    assetBase: "https://gw.test",
    resolveApproval: vi.fn(async () => undefined),
    recordApproval: vi.fn(),
    decisionGuards: createDecisionGuards(),
    fetchAttachment: vi.fn(async () => new Blob()),
    isToolAlwaysAllowed: vi.fn(() => false),
    allowToolAlways: vi.fn(),
    lastRequest: () => ({ kind: "text", sent: true, signedOut: false, turnCutOff: false }),
    historyRecovery: () => null,
    retryContinuation: vi.fn(),
    runHistoryRecovery: vi.fn(),
    reloadThread: vi.fn(),
    openExternal: null,
    isDarkTheme: () => false,
    ...overrides,
  };
}

export function renderWithHandle(ui: ReactNode, handle = testHandle()): RenderResult & { handle: ChatViewHandle } {
  const result = render(<ChatViewHandleContext.Provider value={handle}>{ui}</ChatViewHandleContext.Provider>);
  return {
    ...result,
    handle,
    rerender: (next: ReactNode) =>
      result.rerender(<ChatViewHandleContext.Provider value={handle}>{next}</ChatViewHandleContext.Provider>),
  };
}
