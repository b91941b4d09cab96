import { createContext, useContext } from "react";

/** Given by a page whose open thread belongs to a known agent. */
export interface AgentMemory {
  agentId: string;
  agentName: string;
  threadId: string;
  /** The caller may edit this agent's memory. */
  canSave: boolean;
  save(text: string, idempotencyKey?: string): Promise<void>;
}

/** Given by a page that keeps the person's own memory. */
export interface PersonalMemory {
  threadId: string | null;
  save(text: string, sourceThreadId: string, idempotencyKey?: string): Promise<void>;
}

export const AgentMemoryContext = createContext<AgentMemory | null>(null);
export const PersonalMemoryContext = createContext<PersonalMemory | null>(null);

export const useAgentMemory = (): AgentMemory | null => useContext(AgentMemoryContext);
export const usePersonalMemory = (): PersonalMemory | null => useContext(PersonalMemoryContext);
