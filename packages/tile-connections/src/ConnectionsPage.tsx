import { useCallback, useRef, useState } from "react";
import { takeConnectError } from "./connectError";
import { useDocumentTheme } from "./useDocumentTheme";
import { ProviderPanel } from "./panel/ProviderPanel";
import type { ConnectionsPageDeps } from "./pageDeps";
import { ProviderTile } from "./ProviderTile";
import { groupReports, providerLabel, type ConnectionReport } from "./report";
import { useReports } from "./useReports";

export function ConnectionsPage({ deps }: { deps: ConnectionsPageDeps }) {
  const { reports, error, reload } = useReports(deps.client, deps.signIn);
  const theme = useDocumentTheme();
  const [failedProvider, setFailedProvider] = useState(() => takeConnectError(window.location, window.history));
  const [opened, setOpened] = useState<ConnectionReport | null>(null);
  const opener = useRef<HTMLButtonElement | null>(null);

  const open = useCallback((report: ConnectionReport, button: HTMLButtonElement) => {
    opener.current = button;
    setOpened(report);
  }, []);
  const close = useCallback(() => {
    setOpened(null);
    opener.current?.focus();
  }, []);

  if (error !== null) {
    return (
      <div className="conn-page">
        <p className="conn-load-error" role="alert">
          {error}
        </p>
      </div>
    );
  }

  // A reload refreshes the open panel's report; one that went missing stays as it was.
  const openReport = opened === null ? undefined : (reports?.find((report) => report.name === opened.name) ?? opened);
  const failedLabel =
    failedProvider === null
      ? null
      : (reports?.find((report) => report.id === failedProvider || report.name === failedProvider)?.label ??
        providerLabel(failedProvider));

  return (
    <div className="conn-page">
      <h1>Connections &amp; Health</h1>
      <p className="conn-note">
        Just connected something? Return to your assistant and ask it to try again. Newly connected tools become available on
        its next request.
      </p>
      {failedLabel !== null && (
        <div className="conn-connect-error" role="alert">
          <span>{"Couldn’t connect " + failedLabel + " — please try again."}</span>
          <button type="button" aria-label="Dismiss" onClick={() => setFailedProvider(null)}>
            ✕
          </button>
        </div>
      )}
      {reports === null ? (
        <p className="conn-loading">Loading connections…</p>
      ) : (
        groupReports(reports).map((group) => (
          <section key={group.heading ?? "all"} className="conn-section">
            {group.heading !== undefined && <h2>{group.heading}</h2>}
            <div className="conn-grid">
              {group.reports.map((report) => (
                <ProviderTile key={report.name} report={report} gatewayBaseUrl={deps.gatewayBaseUrl} theme={theme} onOpen={open} />
              ))}
            </div>
          </section>
        ))
      )}
      {openReport !== undefined && (
        <ProviderPanel report={openReport} deps={deps} theme={theme} reload={reload} onClose={close} />
      )}
    </div>
  );
}
