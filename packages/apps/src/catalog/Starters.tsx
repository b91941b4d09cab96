import { useState } from "react";
import type { AppSummary } from "../client/appSummary";
import type { OwnerNames } from "../people/ownerNames";
import { BUILD_PROMPT, chatPromptLink, reachSummary, usageText } from "../rules/presentation";
import type { AppsDeps } from "./deps";
import { Monogram } from "./Monogram";
import { appLink } from "./platformApps";

interface StartersProps {
  deps: AppsDeps;
  apps: readonly AppSummary[];
  names: OwnerNames;
  onUpload(): void;
}

export function Starters({ deps, apps, names, onUpload }: StartersProps) {
  const [copying, setCopying] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);

  const makeItMine = (app: AppSummary) => {
    if (copying !== null) return;
    setCopying(app.appId);
    setFailed(false);
    deps.apps.createFromTemplate(app.appId).then(
      (id) => deps.navigate("/apps/" + encodeURIComponent(id)),
      () => {
        setCopying(null);
        setFailed(true);
      },
    );
  };

  return (
    <section className="apps-starters">
      <h2>Start from something</h2>
      <p>
        Working apps other people at Brinwell already use. Pick the closest one, get your own copy, then tell chat what to change. Your
        copy is yours — changing it doesn’t touch theirs.
      </p>
      {failed ? (
        <p className="apps-error" role="alert">
          Could not make you a copy of that one.
        </p>
      ) : null}
      {apps.length === 0 ? <p>Nobody has offered one of theirs yet. Describe what you want instead.</p> : null}
      <ul className="apps-grid">
        {apps.map((app) => {
          const link = appLink(app);
          const reach = reachSummary(app.manifest);
          return (
            <li key={app.appId} className="apps-card apps-starter" data-app-id={app.appId}>
              <div className="apps-card__head">
                <Monogram appId={app.appId} name={app.name} />
                <div>
                  <span className="apps-card__name">{app.name}</span>
                  <div className="apps-card__owner">{names.nameFor(app.ownerOid) ?? ""}</div>
                </div>
              </div>
              {app.description ? <p className="apps-card__description">{app.description}</p> : null}
              {reach ? <span className="apps-chip">{reach}</span> : null}
              <p className="apps-card__meta">{usageText(app)}</p>
              <div className="apps-card__actions">
                <button type="button" className="apps-primary" disabled={copying !== null} onClick={() => makeItMine(app)}>
                  {copying === app.appId ? "Making your copy…" : "Make it mine"}
                </button>
                {link ? <a href={link}>Open theirs first</a> : null}
              </div>
            </li>
          );
        })}
      </ul>
      <div className="apps-starters__more">
        <h3>Nothing close enough?</h3>
        <p>Describe the thing you do by hand every week. That is usually enough to get a first version of it.</p>
        <a href={chatPromptLink(BUILD_PROMPT)}>Start in chat</a>
        <h3>Already have a file?</h3>
        <button type="button" onClick={onUpload}>
          Upload HTML or a zip instead
        </button>
      </div>
    </section>
  );
}
