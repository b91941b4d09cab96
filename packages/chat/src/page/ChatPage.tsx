import {
  ChatUiContext,
  OrviaChat,
  ToolPermissionsPanel,
  type ApprovalMode,
  type ChatThread,
  type ChatUiSettings,
  type PersonalMemory,
  usePositivityPreference,
} from "@orvia-studio/chat-embed";
import { useAnnouncedTitle } from "@orvia-studio/page-title";
import { useCallback, useMemo, useState } from "react";
import { createPortal } from "react-dom";
import { ThreadHistory, parseAgentRunQuery, parseThreadPath } from "../history";
import { MemoryContexts } from "./MemoryContexts";
import { OriginBanner } from "./OriginBanner";
import type { ChatPageDeps } from "./pageDeps";
import { useAgentMemory } from "./useAgentMemory";
import { useApprovalLevel } from "./useApprovalLevel";
import { useChatCatalog } from "./useChatCatalog";
import { useProfileName } from "./useProfileName";
import { useSessionGuard } from "./useSessionGuard";
import { useThreadAddress } from "./useThreadAddress";
import { useThreadList } from "./useThreadList";

export const UNAVAILABLE_NOTICE =
  "That conversation is unavailable. It may have been deleted, or it belongs to another account.";

export interface ChatPageProps {
  deps: ChatPageDeps;
  initialUserName: string | null;
  /** Where the history goes; null renders it inline above the thread column. */
  sidebarSlot: HTMLElement | null;
}

export function ChatPage({ deps, initialUserName, sidebarSlot }: ChatPageProps) {
  const { signedIn, sessionFailed, failSession, reportError } = useSessionGuard(deps.auth, deps.bounce);
  const catalog = useChatCatalog(deps.chat, signedIn, reportError);
  const userName = useProfileName(deps.gateway, signedIn, initialUserName);
  const threadList = useThreadList(deps.chat, signedIn, reportError);
  const approval = useApprovalLevel(deps.chat, reportError);
  const address = useThreadAddress(deps.chat, signedIn, {
    onNewChat: approval.newChatStarted,
    onThreadOpened: approval.threadOpened,
    onUnauthorized: failSession,
  });
  const { open } = address;
  const personalMemory = useMemo<PersonalMemory>(
    () => ({
      threadId: open.id,
      save: (text, sourceThreadId, key) => deps.chat.savePersonalMemory(text, sourceThreadId, key),
    }),
    [open.id, deps.chat],
  );
  const [toolPermissionsOpen, setToolPermissionsOpen] = useState(false);
  // The settings dialog's switch turns the bubbles off on this device, also on the open chat.
  const positivityOn = usePositivityPreference();

  const title = useMemo(() => {
    if (open.id === null) return "New chat";
    const entry = threadList.threads.find((thread) => thread.id === open.id);
    return entry?.title || "New chat";
  }, [open.id, threadList.threads]);
  useAnnouncedTitle(title);

  const { addCreated } = threadList;
  const { adoptCreatedThread } = address;
  const { threadCreated } = approval;
  const onCreated = useCallback(
    (thread: ChatThread, loadWhenRendered: number) => {
      addCreated(thread);
      if (adoptCreatedThread(thread.id, loadWhenRendered)) threadCreated(thread);
    },
    [addCreated, adoptCreatedThread, threadCreated],
  );

  const openToolPermissions = useCallback(() => setToolPermissionsOpen(true), []);
  const settings = useMemo<ChatUiSettings>(
    () => ({
      models: catalog.models,
      selectedModelId: catalog.selectedModelId,
      setSelectedModelId: catalog.setSelectedModelId,
      approvalLevel: approval.level,
      setApprovalLevel: approval.choose,
      fullAccessAcknowledged: approval.fullAccessAcknowledged,
      acknowledgeFullAccess: approval.acknowledgeFullAccess,
      skills: catalog.skills,
      selectedSkillName: catalog.selectedSkillName,
      setSelectedSkillName: catalog.setSelectedSkillName,
      openToolPermissions,
    }),
    [
      catalog.models,
      catalog.selectedModelId,
      catalog.setSelectedModelId,
      catalog.skills,
      catalog.selectedSkillName,
      catalog.setSelectedSkillName,
      approval.level,
      approval.choose,
      approval.fullAccessAcknowledged,
      approval.acknowledgeFullAccess,
      openToolPermissions,
    ],
  );

  const session = useMemo(
    () => ({ baseUrl: deps.gatewayBaseUrl, getToken: () => deps.auth.getToken(), fetchImpl: deps.fetchImpl }),
    [deps],
  );

  const agentId = open.record
    ? (open.record.agentId ?? null)
    : (threadList.threads.find((thread) => thread.id === open.id)?.agentId ?? null);
  const agentMemory = useAgentMemory(deps.chat, agentId, open.id);

  if (sessionFailed) return <div className="ochat-page ochat-signed-out" />;

  // A created thread takes over the address only when nothing was opened since this render.
  const loadWhenRendered = address.currentLoad();
  const threadCreate = {
    id: open.id,
    initialMessages: open.messages,
    liveTurnId: open.liveTurnId,
    create: ({ approvalMode }: { approvalMode?: ApprovalMode }) =>
      deps.chat.createThread(approval.levelForNewThread(approvalMode)),
    onCreated: (thread: ChatThread) => onCreated(thread, loadWhenRendered),
  };

  const history = (
    <div className="ochat-sidebar">
      <ThreadHistory
        status={threadList.status}
        threads={threadList.threads}
        activeThreadId={open.id}
        onOpen={address.openThread}
        onRename={threadList.rename}
      />
    </div>
  );
  return (
    <div className="ochat-page">
      {sidebarSlot ? createPortal(history, sidebarSlot) : history}
      <div className="ochat-page-column">
        {address.unavailableNotice ? (
          <div className="ochat-notice" role="status">
            <span>{UNAVAILABLE_NOTICE}</span>
            <button type="button" className="ochat-button" onClick={address.dismissNotice}>
              Dismiss
            </button>
          </div>
        ) : null}
        <OriginBanner
          activeThreadId={open.id}
          agentId={agentId}
          agentRun={parseAgentRunQuery(window.location.search)}
          runThreadId={parseThreadPath(window.location.pathname)}
        />
        <ChatUiContext.Provider value={settings}>
          <MemoryContexts personal={personalMemory} agent={agentMemory}>
            {address.opening ? (
              <div className="ochat-embed" aria-busy="true" />
            ) : (
              <OrviaChat
                key={open.embedKey}
                className="ochat-embed"
                session={session}
                thread={threadCreate}
                {...(userName ? { userName } : {})}
                {...(open.firstMessage ? { initialMessage: open.firstMessage } : {})}
                allowStore={deps.allowStore}
                {...(deps.positivity && positivityOn ? { positivity: deps.positivity } : {})}
                {...(deps.positivityHelpUrl ? { positivityHelpUrl: deps.positivityHelpUrl } : {})}
                onAuthError={failSession}
              />
            )}
          </MemoryContexts>
        </ChatUiContext.Provider>
      </div>
      {toolPermissionsOpen ? (
        <ToolPermissionsPanel
          client={deps.chat}
          approvalMode={approval.level}
          gatewayBaseUrl={deps.gatewayBaseUrl}
          onSettingChanged={(tool, effect) => {
            if (effect !== "allow") deps.allowStore.revoke(tool);
          }}
          onClose={() => setToolPermissionsOpen(false)}
        />
      ) : null}
    </div>
  );
}
