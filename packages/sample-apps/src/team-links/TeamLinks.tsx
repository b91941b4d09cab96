import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { useState, type FormEvent } from "react";
import { AppFrame } from "../hosting/AppFrame";
import type { AppClients } from "../hosting/clients";
import { newItemKey } from "../hosting/itemKey";
import { useCollection } from "../hosting/useCollection";

interface TeamLink {
  title: string;
  url: string;
}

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
  const [title, setTitle] = useState("");
  const [address, setAddress] = useState("");
  const [formError, setFormError] = useState<string | null>(null);

  async function add(event: FormEvent) {
    event.preventDefault();
    const url = webAddress(address.trim());
    if (title.trim() === "" || url === null) {
      setFormError("Give the link a title and an http or https address.");
      return;
    }
    setFormError(null);
    if (await links.save(newItemKey(), { title: title.trim(), url })) {
      setTitle("");
      setAddress("");
    }
  }

  return (
    <AppFrame
      title="Team Links"
      summary="The internal tools your team opens every day, in one place."
      status={links.status}
      error={links.error}
      auth={clients.auth}
    >
      <form className="sa-app__form" onSubmit={(event) => void add(event)}>
        <Input label="Title" value={title} onInput={(event) => setTitle(event.detail.value)} />
        <Input label="Address" value={address} onInput={(event) => setAddress(event.detail.value)} />
        <Button type="submit">Save link</Button>
      </form>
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
