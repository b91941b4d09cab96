import { useEffect, useReducer, useState } from "react";
import type { AccessRequest } from "../../client/appSource";
import type { AppsClient } from "../../client/appsClient";
import type { OwnerNames } from "../../people/ownerNames";
import { errorText } from "../../rules/presentation";
import { pageDate } from "./pageDate";
import { ErrorLine } from "../../catalog/ErrorLine";

interface AccessRequestsProps {
  apps: Pick<AppsClient, "accessRequests" | "share">;
  appId: string;
  names: OwnerNames;
  /** Someone was let in: the app's members changed. */
  onLetIn(): void;
}

/** People who asked the owner for access, each let in as someone who can open the app. */
export function AccessRequests({ apps, appId, names, onLetIn }: AccessRequestsProps) {
  const [requests, setRequests] = useState<AccessRequest[]>([]);
  const [failure, setFailure] = useState<string | null>(null);
  const [letting, setLetting] = useState<string | null>(null);
  const [, namesArrived] = useReducer((count: number) => count + 1, 0);

  useEffect(() => names.subscribe(namesArrived), [names]);
  useEffect(() => {
    let current = true;
    apps.accessRequests(appId).then(
      (pending) => {
        if (!current) return;
        setRequests(pending);
        void names.resolve(pending.filter((request) => !request.name).map((request) => request.oid));
      },
      (error: unknown) => current && setFailure(errorText(error, "Could not load who asked for access.")),
    );
    return () => {
      current = false;
    };
  }, [apps, appId, names]);

  const letIn = (request: AccessRequest) => {
    setLetting(request.oid);
    setFailure(null);
    apps.share(appId, { add: [{ oid: request.oid, role: "viewer" }] }).then(
      () => {
        setLetting(null);
        setRequests((all) => all.filter((entry) => entry.oid !== request.oid));
        onLetIn();
      },
      (error: unknown) => {
        setLetting(null);
        setFailure(errorText(error, "Could not let that person in."));
      },
    );
  };

  if (requests.length === 0 && !failure) return null;
  return (
    <section className="apps-dock__block" aria-label="Asked for access">
      <h3 className="apps-dock__heading">Asked for access</h3>
      <ul className="apps-members">
        {requests.map((request) => {
          const name = request.name ?? names.nameFor(request.oid) ?? "Someone in the directory";
          const asked = pageDate(request.requestedAt);
          return (
            <li key={request.oid}>
              <span>{name}</span>
              {asked === "" ? null : <span className="apps-hint">{"asked " + asked}</span>}
              <button type="button" aria-label={"Let " + name + " in"} disabled={letting !== null} onClick={() => letIn(request)}>
                Let them in
              </button>
            </li>
          );
        })}
      </ul>
      <ErrorLine text={failure} />
    </section>
  );
}
