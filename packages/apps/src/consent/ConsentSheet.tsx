import { Button } from "@k4471/bw-design-library/react/button";
import { useState } from "react";
import { Dialog } from "../catalog/Dialog";
import type { AppManifest } from "../client/appSummary";
import { errorText } from "../rules/presentation";
import { consentItems, type MissingCapabilities } from "./accessDecision";
import { capabilitySystem, EDITORS_DATA_CAPABILITY, MODEL_CAPABILITY } from "./capabilities";
import { CapabilityGroupView } from "./CapabilityGroupView";
import type { GrantsClient } from "./grantsClient";
import { consentSections, type ConsentSection } from "./groups";
import { useToolMetadata, withTicks } from "./useToolMetadata";

interface ConsentSheetProps {
  grants: GrantsClient;
  appId: string;
  appName: string;
  manifest: AppManifest;
  missing: MissingCapabilities;
  /** The ticked capabilities were saved; `systems` are the distinct systems they belong to. */
  onAllowed(systems: string[]): void;
  /** Closed without allowing anything ("Not now", Escape or the scrim). */
  onDismissed(): void;
}

const VERB: Record<ConsentSection["section"], string> = { read: "looks at", change: "changes", model: "does" };

/** Only what the manifest asks for is ever sent, whatever the sheet holds. */
function namesToSend(manifest: AppManifest, items: readonly string[], ticked: ReadonlySet<string>): string[] {
  return items.filter(
    (name) =>
      ticked.has(name) &&
      (manifest.tools.includes(name) ||
        (name === MODEL_CAPABILITY && manifest.llm) ||
        (name === EDITORS_DATA_CAPABILITY && manifest.dataAdmins === "editors")),
  );
}

export function consentFooter(count: number): string {
  if (count === 0) return "Nothing allowed yet. Tick only what you want.";
  return `${count} thing${count === 1 ? "" : "s"} allowed. The app will tell you what it cannot do.`;
}

/** Asks the user, in the app page, for the capabilities the app wants and they have not allowed. */
export function ConsentSheet({ grants, appId, appName, manifest, missing, onAllowed, onDismissed }: ConsentSheetProps) {
  const metadata = useToolMetadata(grants);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [sending, setSending] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const items = consentItems(missing);
  const toSend = namesToSend(manifest, items, ticked);

  const allow = () => {
    if (toSend.length === 0 || sending) return;
    setSending(true);
    setFailure(null);
    grants.addGrants(appId, toSend).then(
      () => onAllowed([...new Set(toSend.map(capabilitySystem))]),
      (error: unknown) => {
        setSending(false);
        setFailure(errorText(error, "Could not save your choice."));
      },
    );
  };

  return (
    <Dialog title={appName + " wants to act as you:"} onClose={onDismissed}>
      <p>
        It runs as you. Allow only the things you would do yourself. Nothing is allowed until you tick it. Someone else approving this app
        does nothing for you.
      </p>
      {metadata === null ? (
        <p className="apps-hint">Loading…</p>
      ) : (
        consentSections(items, metadata).map(({ section, heading, note, groups }) => (
          <section key={section} className="apps-consent__section" data-section={section} aria-label={heading}>
            <h3>{heading}</h3>
            {note ? <p className="apps-hint">{note}</p> : null}
            {groups.map((group) => (
              <CapabilityGroupView
                key={group.system}
                group={group}
                ticked={ticked}
                explained
                toggleText={(expanded) => `${expanded ? "Hide" : "Show"} what ${group.system} ${VERB[section]}`}
                onTick={(names, checked) => setTicked(withTicks(ticked, names, checked))}
              />
            ))}
          </section>
        ))
      )}
      {failure ? (
        <p className="apps-error" role="alert">
          {failure}
        </p>
      ) : null}
      <p className="apps-consent__footer">{consentFooter(toSend.length)}</p>
      <div className="apps-dialog__buttons">
        <Button variant="secondary" onClick={onDismissed}>
          Not now
        </Button>
        <Button disabled={toSend.length === 0 || sending} onClick={allow}>
          {toSend.length === 0 ? "Allow" : `Allow these ${toSend.length}`}
        </Button>
      </div>
      <p className="apps-hint">Applies to you only</p>
    </Dialog>
  );
}
