import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { useState, type FormEvent } from "react";
import { AppFrame } from "../hosting/AppFrame";
import type { AppClients } from "../hosting/clients";
import { newItemKey } from "../hosting/itemKey";
import { useCollection } from "../hosting/useCollection";

interface TeamRequest {
  subject: string;
  from: string;
  resolved: boolean;
}

function readRequest(value: unknown): TeamRequest | null {
  if (typeof value !== "object" || value === null) return null;
  const { subject, from, resolved } = value as Record<string, unknown>;
  if (typeof subject !== "string") return null;
  return { subject, from: typeof from === "string" ? from : "", resolved: resolved === true };
}

export function RequestDesk({ clients }: { clients: AppClients }) {
  const requests = useCollection(clients.storage, "requests", readRequest);
  const [subject, setSubject] = useState("");
  const [from, setFrom] = useState("");
  const open = requests.items.filter((item) => !item.value.resolved);

  async function add(event: FormEvent) {
    event.preventDefault();
    if (subject.trim() === "") return;
    if (await requests.save(newItemKey(), { subject: subject.trim(), from: from.trim(), resolved: false })) {
      setSubject("");
      setFrom("");
    }
  }

  async function resolve(key: string, request: TeamRequest) {
    if (await requests.save(key, { ...request, resolved: true })) void clients.gateway.trackAction("request_resolved");
  }

  return (
    <AppFrame
      title="Request Desk"
      summary={`${open.length} open, ${requests.items.length - open.length} resolved`}
      status={requests.status}
      error={requests.error}
      auth={clients.auth}
    >
      <form className="sa-app__form" onSubmit={(event) => void add(event)}>
        <Input label="Request" value={subject} onInput={(event) => setSubject(event.detail.value)} />
        <Input label="From" value={from} onInput={(event) => setFrom(event.detail.value)} />
        <Button type="submit">Log request</Button>
      </form>
      {open.length === 0 ? (
        <p className="sa-app__empty">Inbox zero: no open requests.</p>
      ) : (
        <ul className="sa-app__list">
          {open.map(({ key, value }) => (
            <li key={key} className="sa-app__item">
              <span>
                {value.subject}
                {value.from !== "" && <span className="rd-from"> · {value.from}</span>}
              </span>
              <Button variant="secondary" onClick={() => void resolve(key, value)}>
                Resolve
              </Button>
            </li>
          ))}
        </ul>
      )}
    </AppFrame>
  );
}
