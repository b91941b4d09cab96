import { GatewayAuthError } from "@orvia-studio/sdk";
import {
  ChatUiContext,
  OrviaChat,
  ToolPermissionsPanel,
  type ApprovalMode,
  type ChatModel,
  type ChatThread,
  type ChatUiSettings,
  type SkillSummary,
} from "@orvia-studio/chat-embed";
import type { UIMessage } from "ai";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import {
  ThreadHistory,
  createRenameTracker,
  parseAgentRunQuery,
  parseThreadPath,
  readApprovalLevel,
  storeApprovalLevel,
  takeFirstMessage,
  threadPath,
} from "../history";
import { profileName } from "./firstName";
import { OriginBanner } from "./OriginBanner";
import type { ChatPageDeps } from "./pageDeps";

export const UNAVAILABLE_NOTICE =
  "That conversation is unavailable. It may have been deleted, or it belongs to another account.";

type ThreadList = { status: "loading" | "ready" | "error"; threads: ChatThread[] };

interface OpenThread {
  id: string | null;
  messages: UIMessage[];
  liveTurnId: string | null;
  embedKey: string;
  firstMessage: string | undefined;
}

const isUnauthorized = (error: unknown) => error instanceof GatewayAuthError;

function currentPath(): string {
  return window.location.pathname;
}

function writeAddress(method: "push" | "replace", path: string): void {
  if (method === "push") window.history.pushState(null, "", path);
  else window.history.replaceState(null, "", path);
}

export interface ChatPageProps {
  deps: ChatPageDeps;
  initialUserName: string | null;
  /** Where the history goes; null renders it inline above the thread column. */
  sidebarSlot: HTMLElement | null;
}

export function ChatPage({ deps, initialUserName, sidebarSlot }: ChatPageProps) {
  const [signedIn] = useState(() => deps.auth.isAuthenticated());
  const [sessionFailed, setSessionFailed] = useState(!signedIn);
  const [userName, setUserName] = useState(initialUserName);
  const [threadList, setThreadList] = useState<ThreadList>({ status: "loading", threads: [] });
  const [open, setOpen] = useState<OpenThread>({
    id: null,
    messages: [],
    liveTurnId: null,
    embedKey: "new",
    firstMessage: undefined,
  });
  const [threadAgentId, setThreadAgentId] = useState<{ threadId: string; agentId: string | null } | null>(null);
  const [models, setModels] = useState<ChatModel[]>([]);
  const [selectedModelId, setSelectedModelId] = useState<string | null>(null);
  const [approvalLevel, setApprovalLevelState] = useState<ApprovalMode>(() => readApprovalLevel());
  const [fullAccessAcknowledged, setFullAccessAcknowledged] = useState(false);
  const [skills, setSkills] = useState<SkillSummary[]>([]);
  const [selectedSkillName, setSelectedSkillName] = useState<string | null>(null);
  const [toolPermissionsOpen, setToolPermissionsOpen] = useState(false);
  const [unavailableNotice, setUnavailableNotice] = useState(false);

  const loadCounter = useRef(0);
  const requestedThread = useRef<string | null>(null);
  const newChatCount = useRef(0);
  const approvalCounter = useRef(0);
  /** The open thread, updated with every change of it (router events may arrive before a render). */
  const activeThread = useRef<string | null>(null);
  const approvalLevelRef = useRef(approvalLevel);
  approvalLevelRef.current = approvalLevel;
  const [renames] = useState(() => createRenameTracker());
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const failSession = useCallback(() => setSessionFailed(true), []);
  const reportError = useCallback(
    (error: unknown) => {
      if (isUnauthorized(error)) failSession();
    },
    [failSession],
  );

  useEffect(() => {
    if (sessionFailed) deps.bounce();
  }, [sessionFailed, deps]);

  const startNewChat = useCallback((address: "push" | "replace" | "none") => {
    setUnavailableNotice(false);
    loadCounter.current += 1;
    requestedThread.current = null;
    newChatCount.current += 1;
    activeThread.current = null;
    setOpen({ id: null, messages: [], liveTurnId: null, embedKey: `new-${newChatCount.current}`, firstMessage: undefined });
    setApprovalLevelState(readApprovalLevel());
    setFullAccessAcknowledged(false);
    if (address === "push" && currentPath() !== "/") writeAddress("push", "/");
    if (address === "replace") writeAddress("replace", "/");
  }, []);

  const readThread = useCallback(
    (threadId: string) => {
      if (requestedThread.current === threadId) return;
      loadCounter.current += 1;
      const load = loadCounter.current;
      requestedThread.current = threadId;
      deps.chat.getThread(threadId).then(
        (detail) => {
          if (!mounted.current || load !== loadCounter.current) return;
          const handoff = takeFirstMessage(threadId);
          setUnavailableNotice(false);
          activeThread.current = threadId;
          setOpen({
            id: threadId,
            messages: detail.messages,
            liveTurnId: detail.liveTurn?.turnId ?? null,
            embedKey: threadId,
            firstMessage: detail.messages.length === 0 ? (handoff ?? undefined) : undefined,
          });
          // An answer without its thread record still opens the messages, with the defaults.
          const stored: Partial<ChatThread> = detail.thread ?? {};
          setThreadAgentId({ threadId, agentId: stored.agentId ?? null });
          setApprovalLevelState(stored.approvalMode ?? "ask");
          setFullAccessAcknowledged(false);
        },
        (error: unknown) => {
          if (!mounted.current || load !== loadCounter.current) return;
          if (isUnauthorized(error)) {
            failSession();
            return;
          }
          console.error("could not open the thread named in the URL", error);
          startNewChat("replace");
          setUnavailableNotice(true);
        },
      );
    },
    [deps, failSession, startNewChat],
  );

  const openThread = useCallback(
    (threadId: string) => {
      const path = threadPath(threadId);
      if (currentPath() !== path) writeAddress("push", path);
      readThread(threadId);
    },
    [readThread],
  );

  // Start: lists, profile and the thread named in the address, once.
  useEffect(() => {
    if (!signedIn) return;
    let live = true;
    deps.chat.listModels().then((list) => live && setModels(list), reportError);
    deps.chat.listSkills().then((list) => live && setSkills(list), reportError);
    deps.gateway.getProfile().then(
      (profile) => {
        const name = profileName(profile);
        if (live && name) setUserName(name);
      },
      () => undefined,
    );
    deps.chat.listThreads().then(
      (threads) => live && setThreadList({ status: "ready", threads }),
      (error: unknown) => {
        if (!live) return;
        reportError(error);
        setThreadList({ status: "error", threads: [] });
      },
    );
    const threadId = parseThreadPath(currentPath());
    if (threadId !== null) readThread(threadId);
    else if (currentPath() !== "/") writeAddress("replace", "/");
    return () => {
      live = false;
    };
    // Runs once per mount of the page.
  }, []);

  // Back and forward open the thread the address names.
  useEffect(() => {
    // The router also echoes the page's own address writes as popstate events, later; an address
    // that names what is already shown (or being read) changes nothing.
    const onPopState = () => {
      const threadId = parseThreadPath(currentPath());
      if (threadId !== null) readThread(threadId);
      else if (requestedThread.current !== null || activeThread.current !== null) startNewChat("none");
    };
    const onNewChat = () => startNewChat("push");
    window.addEventListener("popstate", onPopState);
    window.addEventListener("orvia:new-chat", onNewChat);
    return () => {
      window.removeEventListener("popstate", onPopState);
      window.removeEventListener("orvia:new-chat", onNewChat);
    };
  }, [readThread, startNewChat]);

  const title = useMemo(() => {
    if (open.id === null) return "New chat";
    const entry = threadList.threads.find((thread) => thread.id === open.id);
    return entry?.title || "New chat";
  }, [open.id, threadList.threads]);
  useEffect(() => {
    const announce = () => window.dispatchEvent(new CustomEvent("orvia:title", { detail: title }));
    announce();
    window.addEventListener("single-spa:routing-event", announce);
    return () => window.removeEventListener("single-spa:routing-event", announce);
  }, [title]);

  const saveApprovalLevel = useCallback(
    (threadId: string, level: ApprovalMode, previous: ApprovalMode) => {
      const change = approvalCounter.current;
      deps.chat.setThreadApprovalMode(threadId, level).catch((error: unknown) => {
        if (isUnauthorized(error)) failSession();
        if (change !== approvalCounter.current || activeThread.current !== threadId) {
          console.warn("setThreadApprovalMode failed (stale request; keeping newer state)");
          return;
        }
        console.warn("setThreadApprovalMode failed; reverting picker");
        setApprovalLevelState(previous);
        storeApprovalLevel(previous);
      });
    },
    [deps, failSession],
  );

  /** The approval mode the thread being created was asked for. */
  const createdWithLevel = useRef<ApprovalMode | null>(null);
  const onCreated = useCallback(
    (thread: ChatThread, loadWhenRendered: number) => {
      const entry: ChatThread = { id: thread.id, ...(thread.title ? { title: thread.title } : {}) };
      setThreadList((list) => ({ ...list, threads: [entry, ...list.threads.filter((item) => item.id !== thread.id)] }));
      if (loadWhenRendered !== loadCounter.current) return;
      writeAddress("replace", threadPath(thread.id));
      requestedThread.current = thread.id;
      activeThread.current = thread.id;
      // The embed keeps its key: the new thread stays in the view that created it.
      setOpen((current) => ({ ...current, id: thread.id }));
      // A level chosen while the thread was being created had no thread to be saved on.
      const level = approvalLevelRef.current;
      const created = thread.approvalMode ?? createdWithLevel.current;
      if (created !== null && level !== created) saveApprovalLevel(thread.id, level, created);
    },
    [saveApprovalLevel],
  );

  const setApprovalLevel = useCallback(
    (level: ApprovalMode) => {
      const previous = approvalLevelRef.current;
      setApprovalLevelState(level);
      setFullAccessAcknowledged(false);
      storeApprovalLevel(level);
      approvalCounter.current += 1;
      const threadId = activeThread.current;
      if (threadId !== null) saveApprovalLevel(threadId, level, previous);
    },
    [saveApprovalLevel],
  );

  const rename = useCallback(
    (threadId: string, requested: string) => {
      const setTitle = (value: string | undefined) =>
        setThreadList((list) => ({
          ...list,
          threads: list.threads.map((thread) => {
            if (thread.id !== threadId) return thread;
            const { title: _previous, ...rest } = thread;
            return value === undefined ? rest : { ...rest, title: value };
          }),
        }));
      renames
        .rename({
          threadId,
          title: requested,
          currentTitle: threadList.threads.find((thread) => thread.id === threadId)?.title,
          send: (title) => deps.chat.renameThread(threadId, title),
          apply: setTitle,
        })
        .catch(reportError);
    },
    [deps, renames, reportError, threadList.threads],
  );

  const openToolPermissions = useCallback(() => setToolPermissionsOpen(true), []);
  const settings = useMemo<ChatUiSettings>(
    () => ({
      models,
      selectedModelId,
      setSelectedModelId,
      approvalLevel,
      setApprovalLevel,
      fullAccessAcknowledged,
      acknowledgeFullAccess: () => setFullAccessAcknowledged(true),
      skills,
      selectedSkillName,
      setSelectedSkillName,
      openToolPermissions,
    }),
    [models, selectedModelId, approvalLevel, setApprovalLevel, fullAccessAcknowledged, skills, selectedSkillName, openToolPermissions],
  );

  const session = useMemo(
    () => ({ baseUrl: deps.gatewayBaseUrl, getToken: () => deps.auth.getToken(), fetchImpl: deps.fetchImpl }),
    [deps],
  );

  if (sessionFailed) return <div className="ochat-page ochat-signed-out" />;

  // A created thread takes over the address only when nothing was opened since this render.
  const loadWhenRendered = loadCounter.current;
  const threadCreate = {
    id: open.id,
    initialMessages: open.messages,
    liveTurnId: open.liveTurnId,
    create: ({ approvalMode }: { approvalMode?: ApprovalMode }) => {
      const level = approvalMode ?? approvalLevelRef.current;
      createdWithLevel.current = level;
      return deps.chat.createThread(level);
    },
    onCreated: (thread: ChatThread) => onCreated(thread, loadWhenRendered),
  };

  const history = (
    <div className="ochat-sidebar">
      <ThreadHistory
        status={threadList.status}
        threads={threadList.threads}
        activeThreadId={open.id}
        onOpen={openThread}
        onRename={rename}
      />
    </div>
  );
  const agentId =
    threadAgentId && threadAgentId.threadId === open.id
      ? threadAgentId.agentId
      : (threadList.threads.find((thread) => thread.id === open.id)?.agentId ?? null);

  return (
    <div className="ochat-page">
      {sidebarSlot ? createPortal(history, sidebarSlot) : history}
      <div className="ochat-page-column">
        {unavailableNotice ? (
          <div className="ochat-notice" role="status">
            <span>{UNAVAILABLE_NOTICE}</span>
            <button type="button" className="ochat-button" onClick={() => setUnavailableNotice(false)}>
              Dismiss
            </button>
          </div>
        ) : null}
        <OriginBanner
          activeThreadId={open.id}
          agentId={agentId}
          agentRun={parseAgentRunQuery(window.location.search)}
          runThreadId={parseThreadPath(currentPath())}
        />
        <ChatUiContext.Provider value={settings}>
          <OrviaChat
            key={open.embedKey}
            className="ochat-embed"
            session={session}
            thread={threadCreate}
            {...(userName ? { userName } : {})}
            {...(open.firstMessage ? { initialMessage: open.firstMessage } : {})}
            allowStore={deps.allowStore}
            onAuthError={failSession}
          />
        </ChatUiContext.Provider>
      </div>
      {toolPermissionsOpen ? (
        <ToolPermissionsPanel
          client={deps.chat}
          approvalMode={approvalLevel}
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
