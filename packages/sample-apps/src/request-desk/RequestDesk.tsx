import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { useState, type FormEvent } from "react";
import { AppFrame } from "../hosting/AppFrame";
import { FeatureNotes } from "../hosting/FeatureForm";
import type { AppClients } from "../hosting/clients";
import { newItemKey } from "../hosting/itemKey";
import { toolUnavailable, useGatewayFeature } from "../hosting/useGatewayFeature";
import { useCollection } from "../hosting/useCollection";

interface TeamRequest {
  subject: string;
  from: string;
  resolved: boolean;
}

interface DirectoryPerson {
  id: string;
  name: string;
  mail: string;
}

const DIRECTORY_TOOL = "ms_directory_lookup";
const SHOWN_MATCHES = 5;

function readRequest(value: unknown): TeamRequest | null {
  if (typeof value !== "object" || value === null) return null;
  const { subject, from, resolved } = value as Record<string, unknown>;
  if (typeof subject !== "string") return null;
  return { subject, from: typeof from === "string" ? from : "", resolved: resolved === true };
}

// The directory answers {value: [person]}; a person without a name is of no use to pick.
function readPeople(result: unknown): DirectoryPerson[] {
  const list = typeof result === "object" && result !== null ? (result as { value?: unknown }).value : undefined;
  if (!Array.isArray(list)) return [];
  return list.flatMap((entry: unknown) => {
    if (typeof entry !== "object" || entry === null) return [];
    const { id, displayName, mail } = entry as Record<string, unknown>;
    if (typeof displayName !== "string" || displayName === "") return [];
    return [{ id: typeof id === "string" ? id : displayName, name: displayName, mail: typeof mail === "string" ? mail : "" }];
  });
}

export function RequestDesk({ clients }: { clients: AppClients }) {
  const requests = useCollection(clients.storage, "requests", readRequest);
  const directory = useGatewayFeature(toolUnavailable);
  const [subject, setSubject] = useState("");
  const [from, setFrom] = useState("");
  const [matches, setMatches] = useState<DirectoryPerson[] | null>(null);
  const open = requests.items.filter((item) => !item.value.resolved);

  async function findPerson() {
    const found = await directory.run(async () =>
      readPeople(await clients.gateway.invokeTool(DIRECTORY_TOOL, { query: from.trim() })),
    );
    setMatches(found === null ? null : found.slice(0, SHOWN_MATCHES));
  }

  function pick(person: DirectoryPerson) {
    setFrom(person.name);
    setMatches(null);
  }

  async function add(event: FormEvent) {
    event.preventDefault();
    if (subject.trim() === "") return;
    if (await requests.save(newItemKey(), { subject: subject.trim(), from: from.trim(), resolved: false })) {
      setSubject("");
      setFrom("");
      setMatches(null);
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
      signedOut={directory.signedOut}
    >
      <form className="sa-app__form" onSubmit={(event) => void add(event)}>
        <Input label="Request" value={subject} onInput={(event) => setSubject(event.detail.value)} />
        <Input label="From" value={from} onInput={(event) => setFrom(event.detail.value)} />
        {directory.state !== "unavailable" && (
          <Button
            variant="secondary"
            disabled={from.trim() === "" || directory.state === "busy"}
            onClick={() => void findPerson()}
          >
            {directory.state === "busy" ? "Looking up…" : "Find in directory"}
          </Button>
        )}
        <Button type="submit">Log request</Button>
      </form>
      <FeatureNotes feature={directory} unavailable="The company directory is not available here; type who the request is from." />
      {matches !== null &&
        (matches.length === 0 ? (
          <p className="sa-app__note">Nobody in the directory matches “{from.trim()}”.</p>
        ) : (
          <ul className="rd-matches" aria-label="Directory matches">
            {matches.map((person) => (
              <li key={person.id}>
                <Button variant="ghost" onClick={() => pick(person)}>
                  {person.mail === "" ? person.name : `${person.name} · ${person.mail}`}
                </Button>
              </li>
            ))}
          </ul>
        ))}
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
