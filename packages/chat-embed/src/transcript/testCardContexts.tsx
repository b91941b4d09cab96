import { render, type RenderResult } from "@testing-library/react";
import type { ReactNode } from "react";
import { vi } from "vitest";
import { ApprovalsContext, createDecisionGuards, type Approvals } from "../view/approvals";
import { MessageResourcesContext, type MessageResources } from "../view/messageResources";
import { ThreadRuntimeContext, type ThreadRuntime } from "../view/threadRuntime";
import { DocumentPanelContext, type DocumentPanel } from "../view/documentPanel";
import { WidgetActionsContext, type WidgetActions } from "../view/widgetActions";

/** The contexts a chat view hands its cards, for component tests: every action a spy, the gateway at https://gw.test. */
export interface CardContexts {
  runtime: ThreadRuntime;
  approvals: Approvals;
  resources: MessageResources;
  widgets: WidgetActions;
  documentPanel: DocumentPanel;
}

export function testCardContexts(
  overrides: {
    runtime?: Partial<ThreadRuntime>;
    approvals?: Partial<Approvals>;
    resources?: Partial<MessageResources>;
    widgets?: Partial<WidgetActions>;
    documentPanel?: Partial<DocumentPanel>;
  } = {},
): CardContexts {
  return {
    runtime: {
      lastRequest: () => ({ kind: "text", sent: true, signedOut: false, turnCutOff: false }),
      historyRecovery: () => null,
      retryContinuation: vi.fn(),
      runHistoryRecovery: vi.fn(),
      reloadThread: vi.fn(),
      ...overrides.runtime,
    },
    approvals: {
      resolveApproval: vi.fn(async () => undefined),
      recordApproval: vi.fn(),
      decisionGuards: createDecisionGuards(),
      isToolAlwaysAllowed: vi.fn(() => false),
      allowToolAlways: vi.fn(),
      ...overrides.approvals,
    },
    resources: {
      assetBase: "https://gw.test",
      fetchAttachment: vi.fn(async () => new Blob()),
      openExternal: null,
      ...overrides.resources,
    },
    widgets: {
      threadId: () => "t1",
      running: () => false,
      nextUserText: () => null,
      loadQuestionBinding: vi.fn(async () => ({})),
      answerQuestion: vi.fn(async () => ({ ok: true as const })),
      readStoredAnswer: vi.fn(async () => null),
      recordAnswer: vi.fn(),
      sendText: vi.fn(),
      focusComposer: vi.fn(),
      mintDocumentLink: vi.fn(async () => "https://gw.test/download"),
      mintDocumentViewLink: vi.fn(async () => ({ url: "https://gw.test/view", disposition: "inline" as const, expiresAt: null })),
      handsOffSkillDrafts: () => false,
      saveSkillDraft: vi.fn(async () => ({ skill: { name: "" }, updated: false })),
      agentHost: () => ({ undo: null, reveal: null, format: undefined, outcomes: new Map() }),
      ...overrides.widgets,
    },
    documentPanel: { current: null, open: vi.fn(), close: vi.fn(), ...overrides.documentPanel },
  };
}

function inContexts(ui: ReactNode, contexts: CardContexts) {
  return (
    <ThreadRuntimeContext.Provider value={contexts.runtime}>
      <ApprovalsContext.Provider value={contexts.approvals}>
        <MessageResourcesContext.Provider value={contexts.resources}>
          <WidgetActionsContext.Provider value={contexts.widgets}>
            <DocumentPanelContext.Provider value={contexts.documentPanel}>{ui}</DocumentPanelContext.Provider>
          </WidgetActionsContext.Provider>
        </MessageResourcesContext.Provider>
      </ApprovalsContext.Provider>
    </ThreadRuntimeContext.Provider>
  );
}

export function renderWithCardContexts(
  ui: ReactNode,
  contexts = testCardContexts(),
): RenderResult & { contexts: CardContexts } {
  const result = render(inContexts(ui, contexts));
  return { ...result, contexts, rerender: (next: ReactNode) => result.rerender(inContexts(next, contexts)) };
}
