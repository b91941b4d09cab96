import { useState } from "react";
import type { ChatThread } from "@orvia-studio/chat-embed";
import type { MenuItem } from "./menuItem";
import { filterThreads, groupThreads } from "./threadGroups";
import { ThreadRow } from "./ThreadRow";

export interface ThreadHistoryProps {
  status: "loading" | "ready" | "error";
  threads: ChatThread[];
  activeThreadId: string | null;
  onOpen(threadId: string): void;
  onRename(threadId: string, title: string): void;
  menuItems?(thread: ChatThread): MenuItem[];
}

const NO_ITEMS: MenuItem[] = [];

/** The sidebar's list of chats: searched in the page, grouped by the day each chat was created. */
export function ThreadHistory({ status, threads, activeThreadId, onOpen, onRename, menuItems }: ThreadHistoryProps) {
  const [query, setQuery] = useState("");
  const groups = status === "ready" ? groupThreads(filterThreads(threads, query), new Date()) : [];

  return (
    <nav className="ochat-history" aria-label="Chat history">
      <input
        type="search"
        className="ochat-history__search"
        placeholder="Search chats"
        aria-label="Search chats"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      {status === "loading" && <p className="ochat-history__status">Loading threads…</p>}
      {status === "error" && <p className="ochat-history__status">Threads unavailable</p>}
      {groups.map((group) => (
        <div key={group.label} role="group" className="ochat-history__group" aria-label={group.label}>
          <h2 className="ochat-history__label">{group.label.toUpperCase()}</h2>
          <ul className="ochat-history__list">
            {group.threads.map((thread) => (
              <ThreadRow
                key={thread.id}
                thread={thread}
                active={thread.id === activeThreadId}
                onOpen={onOpen}
                onRename={onRename}
                menuItems={menuItems?.(thread) ?? NO_ITEMS}
              />
            ))}
          </ul>
        </div>
      ))}
    </nav>
  );
}
