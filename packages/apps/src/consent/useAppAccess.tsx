import { useState, type ReactNode } from "react";
import type { HostBridge } from "../artifactBridge/hostBridge";
import type { AppDetail } from "../client/appSummary";
import { ConsentSheet } from "./ConsentSheet";
import { asksForAccess } from "./grantsOutcome";
import { PermissionsSheet, permissionsSummary } from "./PermissionsSheet";
import { useGrantsCheck, type ConsentDeps, type GrantsAlert } from "./useGrantsCheck";

export interface AppAccessInput {
  deps: ConsentDeps;
  appId: string;
  /** The loaded app, or null while the page shows anything else. */
  detail: AppDetail | null;
  bridge: HostBridge | null;
  /** Shows the page's allowed notice with the systems the user just allowed. */
  onAllowed(systems: readonly string[]): void;
}

export interface AppAccess {
  /** For the dock's alerts: the grants check's, when the grants could not be read. */
  alerts: GrantsAlert[];
  /** For the dock's "App permissions" row; absent when the app asks for no tool and no model. */
  permissions?: { summary: string; open(): void };
  /** The consent or permissions sheet while one is open; the page renders it. */
  sheet: ReactNode;
}

/** Everything the app page needs for the caller's access to an app: the grants check and both sheets. */
export function useAppAccess({ deps, appId, detail, bridge, onAllowed }: AppAccessInput): AppAccess {
  const app = detail?.app ?? null;
  const manifest = app?.manifest ?? null;
  const check = useGrantsCheck(deps, {
    appId,
    latestVersion: app?.latestVersion ?? 0,
    manifest,
    bridge,
    ready: detail !== null,
  });
  const [permissionsOpen, setPermissionsOpen] = useState(false);

  let sheet: ReactNode = null;
  if (app && manifest && permissionsOpen) {
    sheet = (
      <PermissionsSheet
        grants={deps.grants}
        appId={appId}
        appName={app.name}
        manifest={manifest}
        onChanged={check.check}
        onClose={() => setPermissionsOpen(false)}
      />
    );
  } else if (app && manifest && check.consentWanted && check.decision?.kind === "needed") {
    sheet = (
      <ConsentSheet
        key={`${appId}:${app.latestVersion}`}
        grants={deps.grants}
        appId={appId}
        appName={app.name}
        manifest={manifest}
        missing={check.decision.missing}
        onAllowed={(systems) => {
          check.markAnswered();
          check.check();
          onAllowed(systems);
        }}
        onDismissed={check.markDismissed}
      />
    );
  }

  return {
    alerts: check.alert ? [check.alert] : [],
    ...(manifest && asksForAccess(manifest) && { permissions: { summary: permissionsSummary(manifest), open: () => setPermissionsOpen(true) } }),
    sheet,
  };
}
