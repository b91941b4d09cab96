import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { useState, type FormEvent } from "react";
import { AppFrame } from "../hosting/AppFrame";
import { FeatureNotes } from "../hosting/FeatureForm";
import type { AppClients } from "../hosting/clients";
import { newItemKey } from "../hosting/itemKey";
import { answerMember } from "../hosting/modelAnswer";
import { modelUnavailable, useGatewayFeature } from "../hosting/useGatewayFeature";
import { useCollection } from "../hosting/useCollection";

interface TeamLink {
  title: string;
  url: string;
}

const TITLE_SCHEMA = {
  type: "object",
  properties: { title: { type: "string", maxLength: 60 } },
  required: ["title"],
};

// Only web addresses become links: a stored "javascript:" address must never be clickable.
function webAddress(text: string): string | null {
  try {
    const url = new URL(text);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
  } catch {
    return null;
  }
}

function readLink(value: unknown): TeamLink | null {
  if (typeof value !== "object" || value === null) return null;
  const { title, url } = value as Record<string, unknown>;
  if (typeof title !== "string" || typeof url !== "string") return null;
  const href = webAddress(url);
  return href === null ? null : { title, url: href };
}

export function TeamLinks({ clients }: { clients: AppClients }) {
  const links = useCollection(clients.storage, "links", readLink);
  const suggestion = useGatewayFeature(modelUnavailable);
  const [title, setTitle] = useState("");
  const [address, setAddress] = useState("");
  const [formError, setFormError] = useState<string | null>(null);
  const typedUrl = webAddress(address.trim());

  async function suggestTitle() {
    if (typedUrl === null) return;
    const suggested = await suggestion.run(async () => {
      const response = await clients.llm.complete({
        system: "You name internal tools. Answer with a short title of at most six words.",
        messages: [{ role: "user", content: "Suggest a short title for the internal tool at this address.\n" + typedUrl }],
        maxTokens: 30,
        jsonSchema: TITLE_SCHEMA,
      });
      const text = answerMember(response, "title");
      if (typeof text !== "string" || text.trim() === "") throw new Error("The model gave no title.");
      return text.trim();
    });
    if (suggested !== null) setTitle(suggested);
  }

  async function add(event: FormEvent) {
    event.preventDefault();
    if (title.trim() === "" || typedUrl === null) {
      setFormError("Give the link a title and an http or https address.");
      return;
    }
    setFormError(null);
    if (await links.save(newItemKey(), { title: title.trim(), url: typedUrl })) {
      setTitle("");
      setAddress("");
      void clients.gateway.trackAction("link_saved");
    }
  }

  return (
    <AppFrame
      title="Team Links"
      summary="The internal tools your team opens every day, in one place."
      status={links.status}
      error={links.error}
      auth={clients.auth}
      signedOut={suggestion.signedOut}
    >
      <form className="sa-app__form" onSubmit={(event) => void add(event)}>
        <Input label="Address" value={address} onInput={(event) => setAddress(event.detail.value)} />
        <Input label="Title" value={title} onInput={(event) => setTitle(event.detail.value)} />
        {suggestion.state !== "unavailable" && (
          <Button
            variant="secondary"
            disabled={typedUrl === null || suggestion.state === "busy"}
            onClick={() => void suggestTitle()}
          >
            {suggestion.state === "busy" ? "Suggesting…" : "Suggest title"}
          </Button>
        )}
        <Button type="submit">Save link</Button>
      </form>
      <FeatureNotes feature={suggestion} unavailable="Title suggestions are not available right now; type a title yourself." />
      {formError !== null && <p className="sa-app__error">{formError}</p>}
      {links.items.length === 0 ? (
        <p className="sa-app__empty">No links saved yet.</p>
      ) : (
        <ul className="sa-app__list">
          {links.items.map(({ key, value }) => (
            <li key={key} className="sa-app__item">
              <a className="tl-link" href={value.url} target="_blank" rel="noopener noreferrer">
                {value.title}
              </a>
              <Button variant="ghost" aria-label={`Remove ${value.title}`} onClick={() => void links.remove(key)}>
                Remove
              </Button>
            </li>
          ))}
        </ul>
      )}
    </AppFrame>
  );
}
