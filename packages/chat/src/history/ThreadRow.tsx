import { useEffect, useRef, useState, type MouseEvent } from "react";
import type { ChatThread } from "@orvia-studio/chat-embed";
import { MoreIcon, PencilIcon } from "./icons";
import { MenuButton } from "./MenuButton";
import type { MenuItem } from "./menuItem";
import { threadPath } from "./threadAddress";
import { displayTitle } from "./threadGroups";
import { ThreadTitleEditor } from "./ThreadTitleEditor";

export interface ThreadRowProps {
  thread: ChatThread;
  active: boolean;
  onOpen(threadId: string): void;
  onRename(threadId: string, title: string): void;
  menuItems: MenuItem[];
}

/** Only this click opens in place; other buttons and modifier clicks (new tab, window, download) are the browser's. */
const isPlainLeftClick = (event: MouseEvent) =>
  event.button === 0 && !event.ctrlKey && !event.metaKey && !event.shiftKey && !event.altKey;

export function ThreadRow({ thread, active, onOpen, onRename, menuItems }: ThreadRowProps) {
  const [editing, setEditing] = useState(false);
  const renameButton = useRef<HTMLButtonElement>(null);
  const focusRenameButton = useRef(false);
  const title = displayTitle(thread);

  useEffect(() => {
    if (editing || !focusRenameButton.current) return;
    focusRenameButton.current = false;
    renameButton.current?.focus();
  }, [editing]);

  const finishEdit = (newTitle: string | null, byKeyboard: boolean) => {
    focusRenameButton.current = byKeyboard;
    setEditing(false);
    if (newTitle !== null && newTitle !== title) onRename(thread.id, newTitle);
  };

  if (editing) {
    return (
      <li className="ochat-history__row ochat-history__row--editing">
        <ThreadTitleEditor initialTitle={title} onFinish={finishEdit} />
      </li>
    );
  }

  return (
    <li className="ochat-history__row">
      <a
        className="ochat-history__link"
        href={threadPath(thread.id)}
        aria-current={active ? "page" : undefined}
        onClick={(event) => {
          if (!isPlainLeftClick(event)) return;
          event.preventDefault();
          onOpen(thread.id);
        }}
      >
        {title}
      </a>
      <span className="ochat-history__actions">
        <button
          ref={renameButton}
          type="button"
          className="ochat-history__action"
          aria-label={`Rename ${title}`}
          title="Rename chat"
          onClick={() => setEditing(true)}
        >
          <PencilIcon />
        </button>
        {menuItems.length > 0 && (
          <MenuButton className="ochat-history__action" label={`More for ${title}`} items={menuItems}>
            <MoreIcon />
          </MenuButton>
        )}
      </span>
    </li>
  );
}
