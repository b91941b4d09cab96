import { useEffect, useReducer, useRef, useState } from "react";
import type { ShareChange } from "../client/appsClient";
import type { AppDetail, AppMember, DirectoryPerson, Visibility } from "../client/appSummary";
import type { OwnerNames } from "../people/ownerNames";
import { errorText } from "../rules/presentation";
import type { AppsDeps } from "./deps";
import { Dialog } from "./Dialog";

const SEARCH_DELAY_MS = 300;
const COPIED_MS = 2000;

interface ShareDialogProps {
  deps: AppsDeps;
  detail: AppDetail;
  names: OwnerNames;
  onChanged(): void;
  onClose(): void;
}

type Search = { kind: "idle" } | { kind: "results"; people: DirectoryPerson[] } | { kind: "failed" };

function memberNote(visibility: Visibility, members: readonly AppMember[]): string {
  if (visibility === "org") return "Everyone can already open it. These people stay if you switch back.";
  if (members.some((member) => member.role === "editor")) return "They can open it, and each row says whether they can change it.";
  return "They can open it, and they cannot change it.";
}

export function ShareDialog({ deps, detail, names, onChanged, onClose }: ShareDialogProps) {
  const { app } = detail;
  const [visibility, setVisibility] = useState<Visibility>(app.visibility);
  const [isTemplate, setIsTemplate] = useState(app.isTemplate);
  const [members, setMembers] = useState<AppMember[]>(detail.members);
  const [confirmEveryone, setConfirmEveryone] = useState(false);
  const [removing, setRemoving] = useState<AppMember | null>(null);
  const [query, setQuery] = useState("");
  const [search, setSearch] = useState<Search>({ kind: "idle" });
  const [copied, setCopied] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const searchRequest = useRef(0);
  const [, namesArrived] = useReducer((count: number) => count + 1, 0);

  useEffect(() => names.subscribe(namesArrived), [names]);
  useEffect(() => {
    void names.resolve(detail.members.filter((member) => !member.name).map((member) => member.oid));
  }, [detail, names]);

  useEffect(() => {
    const text = query.trim();
    const request = ++searchRequest.current;
    if (text === "") {
      setSearch({ kind: "idle" });
      return;
    }
    const timer = setTimeout(() => {
      deps.apps.searchPeople(text).then(
        (people) => request === searchRequest.current && setSearch({ kind: "results", people }),
        () => request === searchRequest.current && setSearch({ kind: "failed" }),
      );
    }, SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [deps, query]);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const change = (body: ShareChange, fallback: string, applied: () => void) => {
    setError(null);
    deps.apps.share(app.appId, body).then(
      () => {
        applied();
        onChanged();
      },
      (failure: unknown) => setError(errorText(failure, fallback)),
    );
  };
  const setWho = (next: "private" | "org") =>
    change({ visibility: next }, "Could not update who can open this app.", () => {
      setVisibility(next);
      setConfirmEveryone(false);
    });
  const memberName = (member: AppMember) => member.name ?? names.nameFor(member.oid) ?? null;
  const link = deps.origin + "/apps/" + encodeURIComponent(app.appId);

  return (
    <Dialog title={"Give people access to " + app.name} onClose={onClose}>
      <section>
        <h3>Right now</h3>
        <fieldset>
          <legend>Who can open this app</legend>
          <label>
            <input type="radio" name="apps-share-who" checked={visibility !== "org"} onChange={() => setWho("private")} />
            Only you, plus anyone you add below
            <span className="apps-hint">Only you and the people you add below can open it.</span>
          </label>
          <label>
            <input type="radio" name="apps-share-who" checked={visibility === "org"} onChange={() => setConfirmEveryone(true)} />
            Everyone at Brinwell
            <span className="apps-hint">Anyone at Brinwell can open it, with their own access.</span>
          </label>
        </fieldset>
        {confirmEveryone ? (
          <div className="apps-confirm" role="alertdialog" aria-label="Open it to everyone">
            <p>Everyone signed in to Orvia will be able to open this app, and it will appear in the catalog for all of them.</p>
            <button type="button" className="apps-primary" onClick={() => setWho("org")}>
              Yes, open it to everyone
            </button>
            <button type="button" onClick={() => setConfirmEveryone(false)}>
              Cancel
            </button>
          </div>
        ) : null}
      </section>
      <section>
        <h3>Starting points</h3>
        <label>
          <input
            type="checkbox"
            checked={isTemplate}
            onChange={(event) => {
              const on = event.target.checked;
              change({ isTemplate: on }, "Could not update whether others can start from this app.", () => setIsTemplate(on));
            }}
          />
          Let others start a new app from this one
        </label>
      </section>
      <section>
        <h3>People you added</h3>
        {members.length === 0 ? <p>No one else has access yet.</p> : <p className="apps-hint">{memberNote(visibility, members)}</p>}
        <ul className="apps-members">
          {members.map((member) => (
            <li key={member.oid}>
              <span>{memberName(member) ?? "Someone in the directory"}</span>
              <span className="apps-hint">{member.role === "editor" ? "Can open and change it" : "Can open"}</span>
              {removing?.oid === member.oid ? (
                <span className="apps-confirm">
                  {memberName(member) === null ? <span>Orvia could not look up who this is.</span> : null}
                  <button
                    type="button"
                    onClick={() =>
                      change({ remove: [member.oid] }, "Could not remove that person.", () => {
                        setMembers((all) => all.filter((entry) => entry.oid !== member.oid));
                        setRemoving(null);
                      })
                    }
                  >
                    Yes, take away access
                  </button>
                  <button type="button" onClick={() => setRemoving(null)}>
                    Keep access
                  </button>
                </span>
              ) : (
                <button type="button" onClick={() => setRemoving(member)}>
                  Remove
                </button>
              )}
            </li>
          ))}
        </ul>
      </section>
      <section>
        <h3>Add people</h3>
        <p className="apps-hint">Anyone you add can open it, and cannot change it.</p>
        <label className="apps-field">
          Search people
          <input type="search" placeholder="Name or email" value={query} onChange={(event) => setQuery(event.target.value)} />
        </label>
        {search.kind === "failed" ? (
          <p className="apps-error">
            People search needs your Microsoft connection — connect it at <a href="/connections">/connections</a>
          </p>
        ) : null}
        {search.kind === "results" ? (
          <ul className="apps-people">
            {search.people.map((person) => (
              <li key={person.id}>
                <span>{person.displayName}</span> <span className="apps-hint">{person.userPrincipalName}</span>
                {members.some((member) => member.oid === person.id) ? (
                  <span>Already added</span>
                ) : (
                  <button
                    type="button"
                    aria-label={"Add " + person.displayName}
                    onClick={() =>
                      change({ add: [{ oid: person.id, role: "viewer" }] }, "Could not add that person.", () =>
                        setMembers((all) => [
                          ...all,
                          { oid: person.id, role: "viewer", name: person.displayName || null, principalType: "user" },
                        ]),
                      )
                    }
                  >
                    Add
                  </button>
                )}
              </li>
            ))}
          </ul>
        ) : null}
      </section>
      {error ? (
        <p className="apps-error" role="alert">
          {error}
        </p>
      ) : null}
      <div className="apps-dialog__buttons">
        <button type="button" onClick={() => deps.copyText(link).then(() => setCopied(true), () => undefined)}>
          {copied ? "Copied" : "Copy link"}
        </button>
        <span className="apps-hint">
          {visibility === "org" ? "Anyone at Brinwell can open this link." : "The link only works for you and the people above."}
        </span>
        <button type="button" className="apps-primary" onClick={onClose}>
          Done
        </button>
      </div>
    </Dialog>
  );
}
