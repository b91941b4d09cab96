import { Button } from "@k4471/bw-design-library/react/button";
import { useCallback, useEffect, useMemo, useState } from "react";
import { Dialog } from "../catalog/Dialog";
import type { AppManifest } from "../client/appSummary";
import { errorText } from "../rules/presentation";
import { manifestCapabilities } from "./capabilities";
import { CapabilityGroupView } from "./CapabilityGroupView";
import type { GrantsClient } from "./grantsClient";
import { groupBySystem } from "./groups";
import { useToolMetadata, withTicks } from "./useToolMetadata";

interface PermissionsSheetProps {
  grants: GrantsClient;
  appId: string;
  appName: string;
  manifest: AppManifest;
  /** The caller's grants may have changed: the page checks them again. */
  onChanged(): void;
  onClose(): void;
}

export const UNCONFIRMED_REMOVAL =
  "Your choices were sent, but Orvia could not confirm the capabilities you removed were actually removed. Re-open Manage access to check, or use Revoke all to clear everything and allow only what you want.";

export function keptAfterRemoval(names: readonly string[]): string {
  return `Orvia could not remove ${names.join(", ")}. Use Revoke all to clear every capability, then allow the ones you want.`;
}

type Loaded = { kind: "loading" } | { kind: "failed" } | { kind: "loaded"; granted: readonly string[] };

/** The caller's own approvals for one app: review, change or revoke them. */
export function PermissionsSheet({ grants, appId, appName, manifest, onChanged, onClose }: PermissionsSheetProps) {
  const metadata = useToolMetadata(grants);
  const manifestKey = JSON.stringify(manifest);
  // Keyed on the manifest's content: a re-read detail brings an equal manifest that must not reload the grants.
  const items = useMemo(() => manifestCapabilities(manifest), [manifestKey]);
  const [loaded, setLoaded] = useState<Loaded>({ kind: "loading" });
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [confirmRevoke, setConfirmRevoke] = useState(false);

  const load = useCallback(() => {
    setLoaded({ kind: "loading" });
    grants.getGrants(appId).then(
      (held) => {
        const granted = items.filter((name) => held.includes(name));
        setLoaded({ kind: "loaded", granted });
        setTicked(new Set(granted));
      },
      () => setLoaded({ kind: "failed" }),
    );
  }, [grants, appId, items]);
  useEffect(load, [load]);

  const save = async () => {
    if (loaded.kind !== "loaded" || busy) return;
    const chosen = items.filter((name) => ticked.has(name));
    const removed = loaded.granted.filter((name) => !ticked.has(name));
    setBusy(true);
    setMessage(null);
    try {
      await grants.saveGrants(appId, loaded.granted, chosen);
    } catch (error) {
      // A clear may have gone through before the failure, so the page reads the grants again either way.
      onChanged();
      setBusy(false);
      setMessage(errorText(error, "Could not save your access."));
      return;
    }
    onChanged();
    if (removed.length === 0) return onClose();
    let held: string[];
    try {
      held = await grants.getGrants(appId);
    } catch {
      setBusy(false);
      setMessage(UNCONFIRMED_REMOVAL);
      return;
    }
    const kept = removed.filter((name) => held.includes(name));
    if (kept.length === 0) return onClose();
    setLoaded({ kind: "loaded", granted: items.filter((name) => held.includes(name)) });
    setBusy(false);
    setMessage(keptAfterRemoval(kept));
  };

  const revokeAll = () => {
    setBusy(true);
    setMessage(null);
    grants.revokeGrants(appId).then(
      () => {
        setTicked(new Set());
        onChanged();
        onClose();
      },
      (error: unknown) => {
        setBusy(false);
        setConfirmRevoke(false);
        setMessage(errorText(error, "Could not revoke your access."));
      },
    );
  };

  const ready = loaded.kind === "loaded" && metadata !== null;
  const tickedCount = items.filter((name) => ticked.has(name)).length;
  return (
    <Dialog title={"What " + appName + " may do as you:"} onClose={onClose}>
      <p>This is your own access. Changing it here changes nothing for anyone else.</p>
      {loaded.kind === "failed" ? (
        <p className="apps-error" role="alert">
          Could not load your access.{" "}
          <Button variant="secondary" onClick={load}>
            Try again
          </Button>
        </p>
      ) : null}
      {ready ? (
        <p className="apps-consent__tally">
          Allowed {tickedCount} of {items.length}
        </p>
      ) : null}
      {groupBySystem(items, metadata ?? new Map()).map((group) => (
        <CapabilityGroupView
          key={group.system}
          group={group}
          ticked={ticked}
          explained={false}
          disabled={!ready || busy}
          toggleText={(expanded) => `${expanded ? "Hide " : "Show "}${group.system} details`}
          onTick={(names, checked) => setTicked(withTicks(ticked, names, checked))}
        />
      ))}
      {message ? (
        <p className="apps-error" role="alert">
          {message}
        </p>
      ) : null}
      {confirmRevoke ? (
        <div className="apps-consent__confirm" role="group" aria-label="Revoke all">
          {loaded.kind !== "loaded" ? (
            <p className="apps-error">Orvia could not read your current access, so this will clear every capability this app holds for you.</p>
          ) : null}
          <div className="apps-dialog__buttons">
            <Button variant="secondary" onClick={() => setConfirmRevoke(false)}>
              Keep my access
            </Button>
            <Button variant="danger" disabled={busy} onClick={revokeAll}>
              Yes, revoke everything
            </Button>
          </div>
        </div>
      ) : (
        <div className="apps-dialog__buttons">
          <Button variant="danger" disabled={busy} onClick={() => setConfirmRevoke(true)}>
            Revoke all
          </Button>
          <Button variant="secondary" onClick={onClose}>
            Close
          </Button>
          <Button disabled={!ready || busy} onClick={() => void save()}>
            Save
          </Button>
        </div>
      )}
    </Dialog>
  );
}

/** The dock row's summary: "2 tools · 1 model". */
export function permissionsSummary(manifest: AppManifest): string {
  const count = manifest.tools.length;
  return [count > 0 ? `${count} tool${count === 1 ? "" : "s"}` : null, manifest.llm ? "1 model" : null].filter(Boolean).join(" · ");
}
