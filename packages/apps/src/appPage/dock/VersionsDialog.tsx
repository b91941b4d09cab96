import { useEffect, useReducer, useState } from "react";
import type { VersionEntry } from "../../client/appSource";
import type { AppSummary } from "../../client/appSummary";
import type { AppsClient } from "../../client/appsClient";
import { Dialog } from "../../catalog/Dialog";
import type { OwnerNames } from "../../people/ownerNames";
import { errorText } from "../../rules/presentation";
import { UNKNOWN_AUTHOR } from "./draftWording";
import { offerZip, versionZip, zipName } from "./versionZip";
import { ErrorLine } from "../../catalog/ErrorLine";

interface VersionsDialogProps {
  apps: Pick<AppsClient, "versions" | "source">;
  app: AppSummary;
  names: OwnerNames;
  canRestore: boolean;
  onPreview(version: number): void;
  /** Restores the version and refreshes the page; rejects with the error to show. */
  onRestore(version: number): Promise<void>;
  onClose(): void;
}

type Listing = { kind: "loading" } | { kind: "ready"; versions: VersionEntry[] } | { kind: "failed" };

const createdAtText = (iso: string) => {
  const time = Date.parse(iso);
  return Number.isNaN(time) ? "" : new Date(time).toLocaleString();
};

export function VersionsDialog({ apps, app, names, canRestore, onPreview, onRestore, onClose }: VersionsDialogProps) {
  const [listing, setListing] = useState<Listing>({ kind: "loading" });
  const [reloads, reload] = useReducer((count: number) => count + 1, 0);
  const [restoring, setRestoring] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [, namesArrived] = useReducer((count: number) => count + 1, 0);

  useEffect(() => names.subscribe(namesArrived), [names]);
  useEffect(() => {
    let current = true;
    apps.versions(app.appId).then(
      (versions) => {
        if (!current) return;
        setListing({ kind: "ready", versions });
        void names.resolve(versions.filter((entry) => !entry.createdByName).map((entry) => entry.createdByOid));
      },
      () => current && setListing({ kind: "failed" }),
    );
    return () => {
      current = false;
    };
  }, [apps, app.appId, names, reloads]);

  const download = async (version: number) => {
    setError(null);
    try {
      const { files } = await apps.source(app.appId, { version, content: true });
      if (!files || files.length === 0) {
        setError("Orvia could not read that version’s files, so nothing was downloaded.");
        return;
      }
      offerZip(await versionZip(files), zipName(app.name, version));
    } catch (failure) {
      setError(errorText(failure, "Could not download that version."));
    }
  };

  const restore = (version: number) => {
    setRestoring(version);
    setError(null);
    onRestore(version).then(
      () => {
        setRestoring(null);
        reload();
      },
      (failure: unknown) => {
        setRestoring(null);
        setError(errorText(failure, "Could not restore that version."));
      },
    );
  };

  const author = (entry: VersionEntry) => entry.createdByName ?? names.nameFor(entry.createdByOid) ?? UNKNOWN_AUTHOR;

  return (
    <Dialog title="Version history" onClose={onClose} closeButton>
      {listing.kind === "loading" ? <p>Loading…</p> : null}
      {listing.kind === "failed" ? <p className="apps-error">Could not load version history.</p> : null}
      {listing.kind === "ready" ? (
        <ul className="apps-versions">
          {listing.versions.map((entry) => (
            <li key={entry.version} aria-label={"v" + entry.version}>
              <span className="apps-versions__number">v{entry.version}</span>
              {entry.version === app.latestVersion ? <span className="apps-chip">Current</span> : null}
              <span>{author(entry)}</span>
              <span className="apps-hint">{createdAtText(entry.createdAt)}</span>
              <span className="apps-versions__actions">
                <button type="button" onClick={() => onPreview(entry.version)}>
                  Preview
                </button>
                <button type="button" onClick={() => void download(entry.version)}>
                  Download
                </button>
                {canRestore ? (
                  <button type="button" disabled={restoring !== null} onClick={() => restore(entry.version)}>
                    {restoring === entry.version ? "Restoring…" : "Restore"}
                  </button>
                ) : null}
              </span>
            </li>
          ))}
        </ul>
      ) : null}
      <ErrorLine text={error} />
    </Dialog>
  );
}
