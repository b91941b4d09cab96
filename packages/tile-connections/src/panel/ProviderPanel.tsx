import { useEffect, useId, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { logoAddress, type Theme } from "../logo";
import { mainAction, showsDisconnect, showsEnableForm, showsTokenForm } from "../mainAction";
import type { ConnectionsPageDeps } from "../pageDeps";
import { isAccessDenied, type ConnectionReport } from "../report";
import { failureText } from "./actionError";
import { FailureNote } from "./FailureNote";
import { ConnectLink } from "./ConnectLink";
import { trapTab } from "./focusTrap";
import { GitLabTokenForm } from "./GitLabTokenForm";

type Busy = "token" | "enable" | "disconnect" | null;

interface ProviderPanelProps {
  report: ConnectionReport;
  deps: ConnectionsPageDeps;
  theme: Theme;
  reload: () => Promise<void>;
  onClose: () => void;
}

/** A container of its own at the end of the body, so the panel sits above the shell's layout. */
function usePanelContainer(): HTMLElement | null {
  const [container, setContainer] = useState<HTMLElement | null>(null);
  useEffect(() => {
    const element = document.createElement("div");
    element.className = "conn-panel-root";
    document.body.append(element);
    setContainer(element);
    return () => element.remove();
  }, []);
  return container;
}

export function ProviderPanel({ report, deps, theme, reload, onClose }: ProviderPanelProps) {
  const container = usePanelContainer();
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const [busy, setBusy] = useState<Busy>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (container !== null) panel.current?.focus();
  }, [container]);

  const run = async (which: Exclude<Busy, null>, action: () => Promise<void>, showError = true) => {
    if (busy !== null) return;
    setBusy(which);
    setError(null);
    try {
      await action();
      await reload();
    } catch (failure) {
      if (!showError) throw failure;
      setError(failureText(failure));
    } finally {
      setBusy(null);
    }
  };

  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    } else if (panel.current !== null) {
      trapTab(event.nativeEvent, panel.current);
    }
  };

  if (container === null) return null;
  const denied = isAccessDenied(report);
  const action = mainAction(report);
  const logo = logoAddress(deps.gatewayBaseUrl, report.iconPath, report.name, theme);
  const role = report.rbac?.requiredRoleLabel;

  return createPortal(
    <>
      <div className="conn-scrim" onClick={onClose} />
      <div
        ref={panel}
        className="conn-panel"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        onKeyDown={onKeyDown}
      >
        <header className="conn-panel-head">
          {logo !== undefined && <img className="conn-panel-logo" src={logo} alt="" width={32} height={32} />}
          <h2 id={titleId}>{report.label}</h2>
          <button type="button" className="conn-close" aria-label="Close" onClick={onClose}>
            ✕
          </button>
        </header>
        <div className="conn-panel-body">
          {report.statusText !== undefined && <p className="conn-status-text">{report.statusText}</p>}
          {report.description !== undefined && <p>{report.description}</p>}
          {report.rbac !== undefined && (
            <section className="conn-access">
              <h3>Your access</h3>
              {role !== undefined && (
                <p className={denied ? "conn-access-denied" : "conn-access-granted"}>
                  {denied ? "✗ Requires the " + role + " role" : "✓ You have the " + role + " role"}
                </p>
              )}
              {report.rbac.explanation !== undefined && <p>{report.rbac.explanation}</p>}
            </section>
          )}
          {showsTokenForm(report) && (
            <GitLabTokenForm
              busy={busy !== null}
              save={(token) => run("token", () => deps.client.saveGitLabToken(token), false)}
            />
          )}
          {showsEnableForm(report) && (
            <button
              type="button"
              className="conn-action"
              disabled={busy !== null}
              onClick={() => void run("enable", () => deps.client.enableZoomContactCentre())}
            >
              Enable company-wide access
            </button>
          )}
          <FailureNote message={error} />
        </div>
        <footer className="conn-panel-foot">
          {report.prerequisite !== undefined && <p className="conn-prerequisite">{report.prerequisite}</p>}
          {action.kind === "disabled" && (
            <button type="button" className="conn-action" disabled>
              {action.label}
            </button>
          )}
          {action.kind === "badge" && <span className="conn-badge">{action.label}</span>}
          {action.kind === "link" && (
            <ConnectLink
              label={action.label}
              url={action.url}
              isDesktop={deps.isDesktop}
              inert={busy !== null}
              openExternal={deps.openExternal}
              onOpenFailed={setError}
            />
          )}
          {showsDisconnect(report) && (
            <button
              type="button"
              className="conn-action conn-disconnect"
              disabled={busy !== null}
              onClick={() => void run("disconnect", () => deps.client.disconnect(report.id))}
            >
              {busy === "disconnect" ? "Disconnecting…" : "Disconnect"}
            </button>
          )}
        </footer>
      </div>
    </>,
    container,
  );
}
