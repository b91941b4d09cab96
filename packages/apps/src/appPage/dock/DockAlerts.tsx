import { useState } from "react";

export interface DockAlert {
  /** Stable per kind of alert, e.g. "preview" or "grants". */
  id: string;
  text: string;
  action?: { label: string; run(): void };
}

const alertsKey = (alerts: readonly DockAlert[]) => JSON.stringify(alerts.map((alert) => [alert.id, alert.text]));

/** The dock's errors above the app; Dismiss hides them until the set of alerts changes. */
export function DockAlerts({ alerts }: { alerts: readonly DockAlert[] }) {
  const [dismissed, setDismissed] = useState<string | null>(null);
  const key = alertsKey(alerts);
  if (alerts.length === 0 || dismissed === key) return null;
  return (
    <div className="apps-dock__alerts" role="alert">
      {alerts.map((alert) => (
        <p key={alert.id} className="apps-dock__alert">
          {alert.text}
          {alert.action ? (
            <button type="button" onClick={alert.action.run}>
              {alert.action.label}
            </button>
          ) : null}
        </p>
      ))}
      <button type="button" title="Dismiss · the tab stays red" onClick={() => setDismissed(key)}>
        Dismiss
      </button>
    </div>
  );
}
