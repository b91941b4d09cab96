import { AssistantRuntimeProvider, type AssistantRuntime } from "@assistant-ui/react";
import { isDesktopRuntime, sendGatewayRequest, type FetchLike, type GatewayRequest } from "@orvia-studio/sdk";
import type { FileUIPart, UIMessage } from "ai";
import { lazy, memo, Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { createChatClient, effectiveDefaultModel, type ApprovalMode } from "../client";
import {
  Composer,
  EmptyState,
  FullAccessBanner,
  WaitNarrator,
  createAttachmentOutbox,
  type AttachmentOutbox,
} from "../composer";
import { createAlwaysAllowStore } from "../permissions";
import { TurnSession } from "../protocol";
import {
  ApprovalSlotContext,
  AssistantMessage,
  PendingAssistantMessage,
  UserMessage,
  WaterBackground,
  loadMarkdownRenderer,
  messageStatus,
  threadHasWaitingToolCall,
} from "../transcript";
import { useChatUi } from "./chatUiContext";
import { ApprovalsContext, createDecisionGuards, type Approvals } from "./approvals";
import { createHostReporter } from "./hostReports";
import { MessageResourcesContext, type MessageResources } from "./messageResources";
import { openExternalUrl } from "./openExternal";
import { respondToApproval } from "./respondToApproval";
import type { OrviaChatProps } from "./types";
import { useChatSnapshot, useSettledPrefix } from "./useChatSnapshot";
import { SettledMessages } from "./SettledMessages";
import { ThreadRuntimeContext, type ThreadRuntime } from "./threadRuntime";
import { useStickToBottom } from "./useStickToBottom";
import { useTurnRuntime } from "./useTurnRuntime";
import { DocumentPanelContext, type DocumentPanel, type OpenDocument } from "./documentPanel";
import { nextUserText } from "./nextUserText";
import { WidgetActionsContext, type WidgetActions } from "./widgetActions";

export interface ChatViewProps extends OrviaChatProps {
  /** Reports every 401 answer to the host before the caller sees it. */
  fetchImpl: FetchLike;
}

// Loaded with the first preview a card opens.
const DocumentPreviewPanel = lazy(() =>
  import("../widgets/WidgetCards").then((module) => ({ default: module.DocumentPreviewPanel })),
);

// Loaded when an empty chat shows the bubbles.
const BubblesScene = lazy(() => import("../bubbles/BubblesScene").then((module) => ({ default: module.ConnectedBubblesScene })));

// A renderer that fails to load is tried again where an answer needs it.
const preloadMarkdown = () => void loadMarkdownRenderer().catch(() => undefined);

/** One mounted conversation. Takes the thread when it mounts and keeps its own state from then on. */
export function ChatView(props: ChatViewProps) {
  const { session, thread, chrome = {}, readOnly = false } = props;
  const settings = useChatUi();
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const propsRef = useRef(props);
  propsRef.current = props;

  // What the cards act through is made once, before the runtime exists; approval records reach the
  // runtime through here.
  const runtimeRef = useRef<AssistantRuntime | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const [view] = useState(() => {
    const connection = { gatewayBaseUrl: session.baseUrl, getToken: session.getToken, fetchImpl: props.fetchImpl };
    const client = createChatClient(connection);
    const allowStore = props.allowStore ?? createAlwaysAllowStore(client);
    const outbox: AttachmentOutbox = createAttachmentOutbox();
    const turns: TurnSession = new TurnSession({
      ...connection,
      client,
      threadId: thread.id,
      messages: thread.initialMessages ?? [],
      liveTurnId: thread.liveTurnId ?? null,
      createThread: () => {
        const approvalMode: ApprovalMode | undefined = settingsRef.current?.approvalLevel;
        const create = propsRef.current.thread.create;
        return create ? create(approvalMode ? { approvalMode } : {}) : client.createThread(approvalMode);
      },
      getModel: () => {
        const current = settingsRef.current;
        if (!current || current.selectedModelId === null) return undefined;
        const selected = current.models.find((model) => model.id === current.selectedModelId && !model.disabled);
        return (selected ?? effectiveDefaultModel(current.models))?.id;
      },
      getSkillName: () => settingsRef.current?.selectedSkillName ?? undefined,
      beforeSend: () => propsRef.current.beforeSend?.() ?? Promise.resolve(),
      peekAttachmentIds: () => outbox.peekIds(),
      onThreadCreated: (created) => propsRef.current.thread.onCreated?.(created),
      onSkillConsumed: () => settingsRef.current?.setSelectedSkillName(null),
      onAttachmentsSent: (ids) => outbox.remove(ids),
      onChange: () => setRevision((value) => value + 1),
    });
    const approvals: Approvals = {
      resolveApproval: (...args) => turns.resolveApproval(...args),
      recordApproval: (approvalId, approved, reason) => {
        if (runtimeRef.current) respondToApproval(runtimeRef.current, approvalId, approved, reason);
      },
      decisionGuards: createDecisionGuards(),
      isToolAlwaysAllowed: (tool) => allowStore.isAllowed(tool),
      allowToolAlways: (tool) => allowStore.allow(tool),
    };
    const resources: MessageResources = {
      assetBase: connection.gatewayBaseUrl,
      fetchAttachment: async (path, signal) => {
        const response = await sendGatewayRequest(connection, {
          method: "GET",
          path,
          sessionId: false,
          redirect: "error",
          signal,
        });
        if (!response.ok) throw new Error(`attachment fetch failed: ${response.status}`);
        return response.blob();
      },
      openExternal: isDesktopRuntime() ? openExternalUrl : null,
    };
    const threadRuntime: ThreadRuntime = {
      lastRequest: () => turns.lastRequest,
      historyRecovery: () => turns.historyRecovery,
      retryContinuation: () => void turns.retryContinuation(),
      runHistoryRecovery: () => void turns.runHistoryRecovery(),
      reloadThread: () => void turns.reloadThread(),
    };
    const agentDraftOutcomes = new Map<string, "undone" | "stale">();
    const widgets: WidgetActions = {
      threadId: () => turns.threadId,
      running: () => turns.chat.status === "submitted" || turns.chat.status === "streaming",
      nextUserText: (messageId) => nextUserText(turns.chat.messages, messageId),
      loadQuestionBinding: (...args) => turns.loadQuestionBinding(...args),
      answerQuestion: readOnly ? null : (...args) => turns.answerQuestion(...args),
      readStoredAnswer: (...args) => turns.readStoredAnswer(...args),
      recordAnswer: (tool, toolCallId, output) => void turns.chat.addToolOutput({ tool, toolCallId, output }),
      sendText: readOnly ? null : (text) => void turns.chat.sendMessage({ text }),
      mintDocumentLink: (documentId) => client.mintDocumentLink(documentId),
      mintDocumentViewLink: (documentId) => client.mintDocumentViewLink(documentId),
      handsOffSkillDrafts: () => propsRef.current.onSkillDraft !== undefined,
      saveSkillDraft: (draft) => client.saveSkillDraft(draft),
      agentHost: () => {
        const { onAgentDraftUndo, onRevealAgentField, formatAgentField } = propsRef.current;
        return {
          undo: onAgentDraftUndo ?? null,
          reveal: onRevealAgentField ?? null,
          format: formatAgentField,
          outcomes: agentDraftOutcomes,
        };
      },
      focusComposer: () => rootRef.current?.querySelector<HTMLElement>(".ochat-composer__input")?.focus(),
    };
    const reportToHost = createHostReporter(thread.initialMessages ?? []);
    return { client, turns, approvals, resources, threadRuntime, widgets, outbox, allowStore, reportToHost };
  });
  // Advances when the session's last request or history recovery changes; the last message reads both.
  const [revision, setRevision] = useState(0);
  const { turns, outbox } = view;

  useEffect(() => {
    turns.mount();
    void view.allowStore.hydrate();
    return () => {
      turns.unmount();
      // Unsent uploads are abandoned with the view; this releases their local previews.
      outbox.remove(outbox.peekIds());
    };
  }, [turns, outbox, view.allowStore]);

  const snapshot = useChatSnapshot(turns.chat);
  const { messages, status, error } = snapshot;
  const runtime = useTurnRuntime(turns, snapshot);
  runtimeRef.current = runtime;
  const running = status === "submitted" || status === "streaming";

  // Answers are Markdown, whose renderer is loaded on demand: as soon as a message is being written,
  // or when a turn starts without one (an initial message).
  useEffect(() => {
    if (running) preloadMarkdown();
  }, [running]);

  const runningRef = useRef(false);
  useEffect(() => {
    if (runningRef.current !== running) {
      runningRef.current = running;
      propsRef.current.onRunningChange?.(running);
    }
  }, [running]);
  useEffect(
    () => () => {
      if (runningRef.current) propsRef.current.onRunningChange?.(false);
    },
    [],
  );

  useEffect(() => {
    view.reportToHost(messages, propsRef.current);
  }, [messages, view]);

  const initialMessage = props.initialMessage?.trim();
  useEffect(() => {
    if (readOnly || !initialMessage) return;
    const timer = setTimeout(() => {
      const chat = turns.chat;
      if (chat.messages.length === 0 && chat.status !== "submitted" && chat.status !== "streaming") {
        void chat.sendMessage({ text: initialMessage });
      }
    }, 0);
    return () => clearTimeout(timer);
    // Sent once, when the view mounts.
  }, []);

  const send = useCallback(
    (text: string, files: FileUIPart[]) => void turns.chat.sendMessage({ text, files }),
    [turns],
  );

  const [openDocument, setOpenDocument] = useState<OpenDocument | null>(null);
  const documentPanel = useMemo<DocumentPanel>(
    () => ({
      current: openDocument,
      open: setOpenDocument,
      close: () => {
        openDocument?.toggle?.focus();
        setOpenDocument(null);
      },
    }),
    [openDocument],
  );
  const [approvalSlot, setApprovalSlot] = useState<HTMLElement | null>(null);
  const stickToBottom = useStickToBottom(messages, status);
  const [viewportElement, setViewportElement] = useState<HTMLElement | null>(null);
  const viewport = useCallback(
    (node: HTMLElement | null) => {
      stickToBottom(node);
      setViewportElement(node);
    },
    [stickToBottom],
  );

  const { positivity } = props;
  const bubblesSend = useMemo(
    () => (positivity ? (request: GatewayRequest) => sendGatewayRequest(positivity, request) : null),
    [positivity],
  );
  const showBanner = settings !== null && settings.approvalLevel === "all" && !settings.fullAccessAcknowledged;
  const { assetBase } = view.resources;
  const { getToken } = session;
  const { fetchImpl } = props;
  // Kept while its parts are the same, so the memoised composer skips the view's streamed frames.
  const attachments = useMemo(
    () => ({ outbox, baseUrl: assetBase, getToken, fetchImpl }),
    [outbox, assetBase, getToken, fetchImpl],
  );
  const composer = readOnly ? null : (
    <>
      {showBanner ? <FullAccessBanner /> : null}
      <Composer
        running={running}
        variant={messages.length === 0 ? "empty" : "dock"}
        {...(chrome.placeholder !== undefined ? { placeholder: chrome.placeholder } : {})}
        {...(chrome.followUpPlaceholder !== undefined ? { followUpPlaceholder: chrome.followUpPlaceholder } : {})}
        send={send}
        onDraft={preloadMarkdown}
        attachments={attachments}
      />
    </>
  );

  const settled = useSettledPrefix(messages);
  const last = messages[messages.length - 1];
  const failed = status === "error" || error !== undefined;
  const lastStatus = last ? messageStatus(last, { isLast: true, chatStatus: status, failed }) : "complete";
  // Only the latest answer can wait for a decision (nothing else is sent while one waits).
  const waiting = useMemo(() => threadHasWaitingToolCall(messages.slice(-2), lastStatus), [messages, lastStatus]);
  return (
    <AssistantRuntimeProvider runtime={runtime}>
      <CardContexts
        threadRuntime={view.threadRuntime}
        approvals={view.approvals}
        resources={view.resources}
        widgets={view.widgets}
        documentPanel={documentPanel}
      >
        <ApprovalSlotContext.Provider value={waiting ? approvalSlot : null}>
          <div
            ref={rootRef}
            className={["ochat-view", openDocument ? "ochat-view--with-panel" : null, props.className]
              .filter(Boolean)
              .join(" ")}
          >
            <WaterBackground />
            <div className="ochat-thread">
              {messages.length === 0 ? (
                <EmptyState
                  {...(props.userName !== undefined ? { userName: props.userName } : {})}
                  running={running}
                  readOnly={readOnly}
                  send={send}
                  chrome={chrome}
                  composer={composer}
                  {...(bubblesSend
                    ? {
                        bubbles: (
                          <Suspense fallback={null}>
                            <BubblesScene
                              send={bubblesSend}
                              suppressed={showBanner}
                              helpUrl={props.positivityHelpUrl}
                            />
                          </Suspense>
                        ),
                      }
                    : {})}
                />
              ) : (
                <>
                  <div className="ochat-viewport" ref={viewport} data-streaming={running ? "" : undefined}>
                    <SettledMessages messages={settled} viewport={viewportElement} renderMessage={renderSettled} />
                    {last ? <MessageRow message={last} status={lastStatus} isLast revision={revision} /> : null}
                    {last?.role !== "assistant" && (running || failed) ? (
                      <PendingAssistantMessage running={running} failed={failed} />
                    ) : null}
                  </div>
                  <div className="ochat-dock">
                    <div className="ochat-approval-slot" ref={setApprovalSlot} />
                    {waiting || readOnly ? null : (
                      <>
                        {composer}
                        <WaitNarrator
                          running={running}
                          suppressed={waiting || lastStatus === "incomplete"}
                          jokes={chrome.jokes ?? true}
                        />
                      </>
                    )}
                  </div>
                </>
              )}
            </div>
            {openDocument ? (
              <Suspense fallback={null}>
                <DocumentPreviewPanel open={openDocument} onClose={documentPanel.close} />
              </Suspense>
            ) : null}
          </div>
        </ApprovalSlotContext.Provider>
      </CardContexts>
    </AssistantRuntimeProvider>
  );
}

/** The contexts the transcript's cards act through, each scoped so a card reads only what it uses. */
function CardContexts(props: {
  threadRuntime: ThreadRuntime;
  approvals: Approvals;
  resources: MessageResources;
  widgets: WidgetActions;
  documentPanel: DocumentPanel;
  children: ReactNode;
}) {
  return (
    <ThreadRuntimeContext.Provider value={props.threadRuntime}>
      <ApprovalsContext.Provider value={props.approvals}>
        <MessageResourcesContext.Provider value={props.resources}>
          <WidgetActionsContext.Provider value={props.widgets}>
            <DocumentPanelContext.Provider value={props.documentPanel}>{props.children}</DocumentPanelContext.Provider>
          </WidgetActionsContext.Provider>
        </MessageResourcesContext.Provider>
      </ApprovalsContext.Provider>
    </ThreadRuntimeContext.Provider>
  );
}

const MessageRow = memo(function MessageRow(props: {
  message: UIMessage;
  status: ReturnType<typeof messageStatus>;
  isLast: boolean;
  /** Only re-renders the row; the thread runtime's state is read during render. */
  revision?: number;
}) {
  return props.message.role === "user" ? (
    <UserMessage message={props.message} />
  ) : (
    <AssistantMessage message={props.message} status={props.status} isLast={props.isLast} />
  );
});

const renderSettled = (message: UIMessage) => (
  <MessageRow key={message.id} message={message} status="complete" isLast={false} />
);
