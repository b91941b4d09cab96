import { Button } from "@k4471/bw-design-library/react/button";
import { Checkbox } from "@k4471/bw-design-library/react/checkbox";
import { Input } from "@k4471/bw-design-library/react/input";
import { useState, type FormEvent } from "react";
import { AppFrame } from "../hosting/AppFrame";
import { FeatureForm } from "../hosting/FeatureForm";
import type { AppClients } from "../hosting/clients";
import { newItemKey } from "../hosting/itemKey";
import { answerMember } from "../hosting/modelAnswer";
import { modelUnavailable, useGatewayFeature } from "../hosting/useGatewayFeature";
import { useCollection } from "../hosting/useCollection";

interface ChecklistItem {
  text: string;
  done: boolean;
}

const MAX_DRAFTED = 8;

const DRAFT_SCHEMA = {
  type: "object",
  properties: { items: { type: "array", items: { type: "string", maxLength: 120 }, maxItems: MAX_DRAFTED } },
  required: ["items"],
};

// Drafted texts that are blank, repeated or already on the list are left out.
function newDraftedTexts(drafted: unknown, existing: ChecklistItem[]): string[] {
  if (!Array.isArray(drafted)) throw new Error("The model's answer had no list of items.");
  const seen = new Set(existing.map((item) => item.text.toLowerCase()));
  const texts: string[] = [];
  for (const entry of drafted) {
    const text = typeof entry === "string" ? entry.trim() : "";
    if (text === "" || seen.has(text.toLowerCase())) continue;
    seen.add(text.toLowerCase());
    texts.push(text);
  }
  return texts.slice(0, MAX_DRAFTED);
}

function readItem(value: unknown): ChecklistItem | null {
  if (typeof value !== "object" || value === null) return null;
  const { text, done } = value as Record<string, unknown>;
  return typeof text === "string" ? { text, done: done === true } : null;
}

export function Checklist({ clients }: { clients: AppClients }) {
  const list = useCollection(clients.storage, "items", readItem);
  const [text, setText] = useState("");
  const [goal, setGoal] = useState("");
  const drafting = useGatewayFeature(modelUnavailable);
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

  async function draft() {
    const trimmed = goal.trim();
    const texts = await drafting.run(async () => {
      const response = await clients.llm.complete({
        system: "You break a goal into short, concrete checklist items.",
        messages: [{ role: "user", content: "List the checklist items for this goal.\n" + trimmed }],
        maxTokens: 300,
        jsonSchema: DRAFT_SCHEMA,
      });
      return newDraftedTexts(answerMember(response, "items"), list.items.map((item) => item.value));
    });
    if (texts === null) return;
    setGoal("");
    // Keys a millisecond apart keep the drafted order in the key-ordered list.
    const now = Date.now();
    for (const [index, drafted] of texts.entries()) {
      if (!(await list.save(newItemKey(now + index), { text: drafted, done: false }))) return;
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
      signedOut={drafting.signedOut}
    >
      <form className="sa-app__form" onSubmit={(event) => void add(event)}>
        <Input label="New item" value={text} onInput={(event) => setText(event.detail.value)} />
        <Button type="submit">Add</Button>
      </form>
      <FeatureForm
        feature={drafting}
        label="Goal"
        value={goal}
        onChange={setGoal}
        onSubmit={() => void draft()}
        submitLabel="Draft items"
        busyLabel="Drafting…"
        unavailable="Drafting items is not available right now; add them one by one."
      />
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
