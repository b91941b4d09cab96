import { Button } from "@k4471/bw-design-library/react/button";
import { Checkbox } from "@k4471/bw-design-library/react/checkbox";
import { Input } from "@k4471/bw-design-library/react/input";
import { useState, type FormEvent } from "react";
import { AppFrame } from "../hosting/AppFrame";
import type { AppClients } from "../hosting/clients";
import { newItemKey } from "../hosting/itemKey";
import { useCollection } from "../hosting/useCollection";

interface ChecklistItem {
  text: string;
  done: boolean;
}

function readItem(value: unknown): ChecklistItem | null {
  if (typeof value !== "object" || value === null) return null;
  const { text, done } = value as Record<string, unknown>;
  return typeof text === "string" ? { text, done: done === true } : null;
}

export function Checklist({ clients }: { clients: AppClients }) {
  const list = useCollection(clients.storage, "items", readItem);
  const [text, setText] = useState("");
  const doneCount = list.items.filter((item) => item.value.done).length;

  async function add(event: FormEvent) {
    event.preventDefault();
    const trimmed = text.trim();
    if (trimmed === "") return;
    // Clear at once so the next item can be typed while this one saves; give the text back on failure.
    setText("");
    if (!(await list.save(newItemKey(), { text: trimmed, done: false }))) {
      setText((current) => (current === "" ? text : current));
    }
  }

  async function mark(key: string, item: ChecklistItem, done: boolean) {
    if ((await list.save(key, { ...item, done })) && done) void clients.gateway.trackAction("item_completed");
  }

  return (
    <AppFrame
      title="Launch Checklist"
      summary={`${doneCount} of ${list.items.length} done`}
      status={list.status}
      error={list.error}
      auth={clients.auth}
    >
      <form className="sa-app__form" onSubmit={(event) => void add(event)}>
        <Input label="New item" value={text} onInput={(event) => setText(event.detail.value)} />
        <Button type="submit">Add</Button>
      </form>
      {list.items.length === 0 ? (
        <p className="sa-app__empty">Nothing on the list yet.</p>
      ) : (
        <ul className="sa-app__list">
          {list.items.map(({ key, value }) => (
            <li key={key} className={value.done ? "sa-app__item cl-item--done" : "sa-app__item"}>
              <Checkbox label={value.text} checked={value.done} onChange={(done) => void mark(key, value, done)} />
              <Button variant="ghost" aria-label={`Remove ${value.text}`} onClick={() => void list.remove(key)}>
                Remove
              </Button>
            </li>
          ))}
        </ul>
      )}
    </AppFrame>
  );
}
