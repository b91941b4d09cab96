import { mayEditAgentMemory, type AgentAccess, type AgentMemory, type ChatClient } from "@orvia-studio/chat-embed";
import { useEffect, useMemo, useState } from "react";

/**
 * The open thread's agent memory for its cards: the agent's name and whether the caller may save to
 * it, read once per agent. Null without an agent or a thread, while the read runs, and when it fails
 * (the cards then show the proposal without saving).
 */
export function useAgentMemory(
  chat: Pick<ChatClient, "readAgentAccess" | "saveAgentMemory">,
  agentId: string | null,
  threadId: string | null,
): AgentMemory | null {
  const [read, setRead] = useState<{ agentId: string; access: AgentAccess } | null>(null);
  useEffect(() => {
    if (agentId === null) return;
    let live = true;
    chat.readAgentAccess(agentId).then(
      (access) => {
        if (live) setRead(access ? { agentId, access } : null);
      },
      () => {
        if (live) setRead(null);
      },
    );
    return () => {
      live = false;
    };
  }, [chat, agentId]);
  return useMemo(() => {
    if (agentId === null || threadId === null || read?.agentId !== agentId) return null;
    return {
      agentId,
      agentName: read.access.name,
      threadId,
      canSave: mayEditAgentMemory(read.access.role),
      save: (text, key) => chat.saveAgentMemory(agentId, text, threadId, key),
    };
  }, [chat, agentId, threadId, read]);
}
