import { AgentMemoryContext, PersonalMemoryContext, type AgentMemory, type PersonalMemory } from "@orvia-studio/chat-embed";
import type { ReactNode } from "react";

/** The memories the conversation's cards save to: the person's own, and the open thread's agent's. */
export function MemoryContexts({ personal, agent, children }: { personal: PersonalMemory; agent: AgentMemory | null; children: ReactNode }) {
  return (
    <PersonalMemoryContext.Provider value={personal}>
      <AgentMemoryContext.Provider value={agent}>{children}</AgentMemoryContext.Provider>
    </PersonalMemoryContext.Provider>
  );
}
