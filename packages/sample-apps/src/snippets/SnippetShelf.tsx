import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { useState, type FormEvent } from "react";
import { AppFrame } from "../hosting/AppFrame";
import type { AppClients } from "../hosting/clients";
import { newItemKey } from "../hosting/itemKey";
import { answerText } from "../hosting/modelAnswer";
import { modelUnavailable, useGatewayFeature } from "../hosting/useGatewayFeature";
import { useCollection } from "../hosting/useCollection";

interface Snippet {
  title: string;
  code: string;
}

function readSnippet(value: unknown): Snippet | null {
  if (typeof value !== "object" || value === null) return null;
  const { title, code } = value as Record<string, unknown>;
  return typeof title === "string" && typeof code === "string" ? { title, code } : null;
}

export function SnippetShelf({ clients }: { clients: AppClients }) {
  const snippets = useCollection(clients.storage, "snippets", readSnippet);
  const [title, setTitle] = useState("");
  const [code, setCode] = useState("");
  const [copied, setCopied] = useState<string | null>(null);
  const explaining = useGatewayFeature(modelUnavailable);
  const [explained, setExplained] = useState<{ key: string; text: string } | null>(null);
  const [asked, setAsked] = useState<string | null>(null);

  async function add(event: FormEvent) {
    event.preventDefault();
    if (title.trim() === "" || code.trim() === "") return;
    if (await snippets.save(newItemKey(), { title: title.trim(), code })) {
      setTitle("");
      setCode("");
    }
  }

  async function copy(key: string, snippet: Snippet) {
    try {
      await navigator.clipboard.writeText(snippet.code);
    } catch {
      return;
    }
    setCopied(key);
    void clients.gateway.trackAction("snippet_reused");
  }

  async function explain(key: string, snippet: Snippet) {
    setAsked(key);
    const text = await explaining.run(async () =>
      answerText(
        await clients.llm.complete({
          system: "You explain shell commands and code to a colleague in two or three sentences.",
          messages: [{ role: "user", content: `Explain what this snippet ("${snippet.title}") does.\n${snippet.code}` }],
          maxTokens: 160,
        }),
      ),
    );
    if (text !== null) setExplained({ key, text });
  }

  return (
    <AppFrame
      title="Snippet Shelf"
      summary="Commands and code you keep looking up, one click from the clipboard."
      status={snippets.status}
      error={snippets.error}
      auth={clients.auth}
      signedOut={explaining.signedOut}
    >
      <form className="sn-form" onSubmit={(event) => void add(event)}>
        <Input label="Title" value={title} onInput={(event) => setTitle(event.detail.value)} />
        <label className="sn-field">
          <span>Code</span>
          <textarea className="sn-code-input" rows={4} value={code} onChange={(event) => setCode(event.currentTarget.value)} />
        </label>
        <Button type="submit">Save snippet</Button>
      </form>
      {explaining.state === "unavailable" && (
        <p className="sa-app__note">Explanations are not available right now; copying still works.</p>
      )}
      {snippets.items.length === 0 ? (
        <p className="sa-app__empty">The shelf is empty.</p>
      ) : (
        <ul className="sa-app__list">
          {snippets.items.map(({ key, value }) => (
            <li key={key} className="sa-app__item sn-item">
              <div className="sn-body">
                <strong>{value.title}</strong>
                <pre className="sn-code">
                  <code>{value.code}</code>
                </pre>
                {explained?.key === key && <p className="sn-explanation">{explained.text}</p>}
                {asked === key && explaining.error !== null && <p className="sa-app__error">{explaining.error}</p>}
              </div>
              {explaining.state !== "unavailable" && (
                <Button
                  variant="secondary"
                  aria-label={`Explain ${value.title}`}
                  disabled={explaining.state === "busy"}
                  onClick={() => void explain(key, value)}
                >
                  {explaining.state === "busy" && asked === key ? "Explaining…" : "Explain"}
                </Button>
              )}
              <Button variant="secondary" onClick={() => void copy(key, value)}>
                {copied === key ? "Copied" : "Copy"}
              </Button>
              <Button variant="ghost" aria-label={`Remove ${value.title}`} onClick={() => void snippets.remove(key)}>
                Remove
              </Button>
            </li>
          ))}
        </ul>
      )}
    </AppFrame>
  );
}
