import { NEW_CHAT_EVENT, POSITIVITY_CHANGED_EVENT, POSITIVITY_KEY, TITLE_EVENT } from "@orvia-studio/page-contract";
import { act, cleanup, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type AgentMemory, type ChatClient, type ChatThread, type ThreadDetail } from "@orvia-studio/chat-embed";
import { ChatPage, UNAVAILABLE_NOTICE } from "./ChatPage";
import type { ChatPageDeps } from "./pageDeps";

// The conversation itself is the embed; the page is tested through the props it hands it. The embed is
// its own build with its own SDK copy, so its signed-out error is a class the page cannot name: only the
// embed's `isSignedOutError` recognises it.
const embed = vi.hoisted(() => ({
  mounts: [] as string[],
  props: null as Record<string, unknown> | null,
  settings: null as unknown,
  agentMemory: null as AgentMemory | null,
  SignedOutError: class extends Error {},
}));
vi.mock("@orvia-studio/chat-embed", async (importOriginal) => {
  const { createContext, useContext } = await import("react");
  const original = await importOriginal<typeof import("@orvia-studio/chat-embed")>();
  const ChatUiContext = createContext<unknown>(null);
  function OrviaChat(props: Record<string, unknown>) {
    embed.props = props;
    embed.settings = useContext(ChatUiContext);
    embed.agentMemory = useContext(original.AgentMemoryContext);
    const thread = props["thread"] as { id: string | null };
    useEffect(() => {
      embed.mounts.push(thread.id ?? "new");
    }, []);
    return <div data-embed />;
  }
  const isSignedOutError = (error: unknown) => error instanceof embed.SignedOutError;
  return { ...original, OrviaChat, ChatUiContext, isSignedOutError };
});

const thread = (id: string, fields: Partial<ChatThread> = {}): ChatThread => ({ id, ...fields });
const detail = (id: string, fields: Partial<ChatThread> = {}, messages: ThreadDetail["messages"] = []): ThreadDetail => ({
  thread: thread(id, fields),
  messages,
  liveTurn: null,
});

function makeDeps(chat: Partial<ChatClient>) {
  const bounce = vi.fn<() => void>();
  const deps: ChatPageDeps = {
    gatewayBaseUrl: "http://gateway.test",
    fetchImpl: vi.fn(),
    auth: { isAuthenticated: () => true, getToken: () => "t", beginLogin: vi.fn(), exchangeCode: vi.fn(), logout: vi.fn() },
    chat: {
      listModels: async () => [],
      listSkills: async () => [],
      listThreads: async () => [],
      getThread: async (id: string) => detail(id),
      setThreadApprovalMode: async (id: string) => thread(id),
      ...chat,
    } as ChatClient,
    gateway: { getProfile: async () => ({ givenName: "Dana" }) },
    allowStore: { hydrate: async () => {}, isAllowed: () => false, allow: vi.fn(), revoke: vi.fn() },
    bounce,
  };
  return Object.assign(deps, { bounce });
}

async function renderPage(path: string, deps: ChatPageDeps) {
  window.history.replaceState(null, "", path);
  await act(async () => {
    render(<ChatPage deps={deps} initialUserName={null} sidebarSlot={null} />);
  });
}

const settings = () => embed.settings as { approvalLevel: string; setApprovalLevel(level: string): void };
const embedThread = () => embed.props!["thread"] as { id: string | null; onCreated(thread: ChatThread): void };

beforeEach(() => {
  embed.mounts = [];
  embed.props = null;
  embed.agentMemory = null;
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(() => cleanup());

describe("chat page", () => {
  it("hands the embed the bubbles and their help page while this device's switch is on, following the settings dialog", async () => {
    const connection = { gatewayBaseUrl: "http://gateway.test", getToken: () => "t" };
    const deps = { ...makeDeps({}), positivity: connection, positivityHelpUrl: "https://help.test/bubbles" };
    localStorage.setItem(POSITIVITY_KEY, "false");
    await renderPage("/", deps);
    expect(embed.props!["positivity"]).toBeUndefined();
    expect(embed.props!["positivityHelpUrl"]).toBe("https://help.test/bubbles");

    localStorage.removeItem(POSITIVITY_KEY);
    act(() => void window.dispatchEvent(new CustomEvent(POSITIVITY_CHANGED_EVENT, { detail: true })));
    expect(embed.props!["positivity"]).toBe(connection);
    localStorage.setItem(POSITIVITY_KEY, "false");
    act(() => void window.dispatchEvent(new CustomEvent(POSITIVITY_CHANGED_EVENT, { detail: false })));
    expect(embed.props!["positivity"]).toBeUndefined();
    // The conversation stays mounted through the switch.
    expect(embed.mounts).toEqual(["new"]);
  });

  it.each([
    ["/c/abc%2Fdef", "/", null],
    ["/c/", "/", null],
    ["/c", "/", null],
    ["/c/abc/", "/c/abc/", "abc"],
  ])("address %s ends at %s and opens %s", async (path, address, opened) => {
    const getThread = vi.fn(async (id: string) => detail(id));
    await renderPage(path, makeDeps({ getThread }));
    expect(window.location.pathname).toBe(address);
    expect(getThread.mock.calls.map(([id]) => id)).toEqual(opened ? [opened] : []);
    expect(embedThread().id).toBe(opened);
  });

  it.each([
    ["owner", true],
    ["editor", true],
    ["viewer", false],
    ["user", false],
  ] as const)("an agent thread's memory cards save to that agent when the caller is its %s: %s", async (role, canSave) => {
    const saveAgentMemory = vi.fn(async () => {});
    const readAgentAccess = vi.fn(async () => ({ name: "Release desk", role }));
    await renderPage("/c/t1", makeDeps({ getThread: async (id) => detail(id, { agentId: "a1" }), readAgentAccess, saveAgentMemory }));
    expect(readAgentAccess).toHaveBeenCalledWith("a1");
    expect(embed.agentMemory).toMatchObject({ agentId: "a1", agentName: "Release desk", threadId: "t1", canSave });
    await embed.agentMemory!.save("Ships on Tuesdays", "proposal:m:c");
    expect(saveAgentMemory).toHaveBeenCalledWith("a1", "Ships on Tuesdays", "t1", "proposal:m:c");
  });

  it("gives no agent memory to a thread without an agent, or when the agent cannot be read", async () => {
    const readAgentAccess = vi.fn(async () => null);
    await renderPage("/c/t1", makeDeps({ getThread: async (id) => detail(id), readAgentAccess }));
    expect(readAgentAccess).not.toHaveBeenCalled();
    expect(embed.agentMemory).toBeNull();
    cleanup();
    await renderPage("/c/t2", makeDeps({ getThread: async (id) => detail(id, { agentId: "a1" }), readAgentAccess }));
    expect(readAgentAccess).toHaveBeenCalledWith("a1");
    expect(embed.agentMemory).toBeNull();
  });

  it("turns a thread it cannot read into a new chat with the notice", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await renderPage("/c/gone", makeDeps({ getThread: async () => Promise.reject(new Error("404")) }));
    expect(screen.getByText(UNAVAILABLE_NOTICE)).toBeTruthy();
    expect(window.location.pathname).toBe("/");
    expect(embedThread().id).toBeNull();
  });

  it("bounces to sign-in when any read answers 401", async () => {
    const deps = makeDeps({ listThreads: async () => Promise.reject(new embed.SignedOutError()) });
    await renderPage("/", deps);
    expect(deps.bounce).toHaveBeenCalledTimes(1);
    expect(document.querySelector("[data-embed]")).toBeNull();
  });

  it("starts new chats at the stored level and threads at their own, without storing it", async () => {
    await renderPage("/", makeDeps({ getThread: async (id) => detail(id) }));
    expect(settings().approvalLevel).toBe("all");
    localStorage.setItem("orvia.chat.approvalLevel", "sometimes");
    await act(async () => window.dispatchEvent(new Event(NEW_CHAT_EVENT)));
    expect(settings().approvalLevel).toBe("ask");
    localStorage.setItem("orvia.chat.approvalLevel", "reads");
    await act(async () => {
      window.history.pushState(null, "", "/c/t1");
      window.dispatchEvent(new PopStateEvent("popstate"));
    });
    expect(settings().approvalLevel).toBe("ask");
    expect(localStorage.getItem("orvia.chat.approvalLevel")).toBe("reads");
  });

  it("reverts a refused approval change unless a newer change came since", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    let refuse: (error: Error) => void = () => {};
    const setThreadApprovalMode = vi.fn(() => new Promise<ChatThread>((_, reject) => (refuse = reject)));
    await renderPage("/c/t1", makeDeps({ getThread: async (id) => detail(id, { approvalMode: "reads" }), setThreadApprovalMode }));
    expect(settings().approvalLevel).toBe("reads");
    await act(async () => settings().setApprovalLevel("all"));
    await act(async () => refuse(new Error("500")));
    expect(settings().approvalLevel).toBe("reads");
    expect(localStorage.getItem("orvia.chat.approvalLevel")).toBe("reads");

    await act(async () => settings().setApprovalLevel("all"));
    const first = refuse;
    await act(async () => settings().setApprovalLevel("ask"));
    await act(async () => first(new Error("500")));
    expect(settings().approvalLevel).toBe("ask");
  });

  it("opens a thread whose answer lacks its record, with the default approval level", async () => {
    const getThread = vi.fn(async () => ({ messages: [], liveTurn: null }) as unknown as ThreadDetail);
    await renderPage("/c/t1", makeDeps({ getThread }));
    expect(embedThread().id).toBe("t1");
    expect(settings().approvalLevel).toBe("ask");
  });

  it("saves an approval level chosen while the first message creates the thread, once it exists", async () => {
    let created!: (thread: ChatThread) => void;
    const createThread = vi.fn(() => new Promise<ChatThread>((resolve) => (created = resolve)));
    const setThreadApprovalMode = vi.fn(async (id: string) => thread(id));
    await renderPage("/", makeDeps({ createThread, setThreadApprovalMode }));
    const create = embed.props!["thread"] as { create(options: { approvalMode?: string }): Promise<ChatThread> };
    const creating = create.create({ approvalMode: "all" });
    await act(async () => settings().setApprovalLevel("ask"));
    expect(setThreadApprovalMode).not.toHaveBeenCalled();
    created(thread("t9", { approvalMode: "all" }));
    await act(async () => embedThread().onCreated(await creating));
    expect(setThreadApprovalMode).toHaveBeenCalledExactlyOnceWith("t9", "ask");
    expect(settings().approvalLevel).toBe("ask");
  });

  it("keeps the view that created a thread and moves the address to it", async () => {
    const listThreads = async () => [thread("old", { title: "Older chat" })];
    await renderPage("/", makeDeps({ listThreads }));
    await act(async () => embedThread().onCreated(thread("t9", { title: "Fresh question" })));
    expect(window.location.pathname).toBe("/c/t9");
    expect(embed.mounts).toEqual(["new"]);
    const rows = [...document.querySelectorAll("a[href^='/c/']")].map((link) => link.textContent);
    expect(rows.slice(0, 2)).toEqual(["Fresh question", "Older chat"]);
  });

  it("remounts the conversation on New Chat and reports the title", async () => {
    const titles: string[] = [];
    const onTitle = (event: Event) => titles.push((event as CustomEvent<string>).detail);
    window.addEventListener(TITLE_EVENT, onTitle);
    await renderPage("/c/t1", makeDeps({ listThreads: async () => [thread("t1", { title: "Budget review" })] }));
    await act(async () => window.dispatchEvent(new Event(NEW_CHAT_EVENT)));
    window.removeEventListener(TITLE_EVENT, onTitle);
    expect(embed.mounts).toEqual(["t1", "new"]);
    expect(window.location.pathname).toBe("/");
    expect(titles).toContain("Budget review");
    expect(titles.at(-1)).toBe("New chat");
  });

  it("hands over a first message only to a thread that has no messages yet", async () => {
    const busy = detail("busy", {}, [{ id: "m1", role: "user", parts: [{ type: "text", text: "hi" }] }]);
    sessionStorage.setItem("orvia:first-message:empty", "  Plan the offsite  ");
    sessionStorage.setItem("orvia:first-message:busy", "Plan the offsite");
    await renderPage("/c/empty", makeDeps({ getThread: async (id) => (id === "busy" ? busy : detail(id)) }));
    expect(embed.props!["initialMessage"]).toBe("Plan the offsite");

    await act(async () => {
      window.history.pushState(null, "", "/c/busy");
      window.dispatchEvent(new PopStateEvent("popstate"));
    });
    expect(embedThread().id).toBe("busy");
    expect(embed.props!["initialMessage"]).toBeUndefined();
    expect(sessionStorage.getItem("orvia:first-message:busy")).toBeNull();
  });
});

describe("chat page under the router", () => {
  it("keeps the unavailable notice through the router's echo of its own address change", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    // The router echoes history writes as popstate events once it has rerouted, as single-spa does.
    const replaceState = window.history.replaceState.bind(window.history);
    vi.spyOn(window.history, "replaceState").mockImplementation((...args) => {
      replaceState(...args);
      setTimeout(() => window.dispatchEvent(new PopStateEvent("popstate")), 0);
    });
    await renderPage("/c/gone", makeDeps({ getThread: async () => Promise.reject(new Error("404")) }));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 10)));
    expect(window.location.pathname).toBe("/");
    expect(screen.getByText(UNAVAILABLE_NOTICE)).toBeTruthy();
  });
});
