import { allowedText } from "./allowedText";

/** Shown on the browser build when the artifact origin did not answer. */
export function NetworkNotice({ onReload }: { onReload(): void }) {
  return (
    <div className="apps-banner apps-page__notice" role="status">
      <strong>This app may not load unless you’re on the company network</strong>
      <p>Apps are served from inside Brinwell. If the panel below stays blank, connect to the VPN and reload. If it already loaded, ignore this.</p>
      <p className="apps-hint">The app itself is still here and still loading. Nothing above removes it.</p>
      <button type="button" onClick={onReload}>
        Reload
      </button>
    </div>
  );
}

/** After new capabilities were allowed: the running app keeps what it had until it is reloaded. */
export function AllowedNotice({ systems, onReload }: { systems: readonly string[]; onReload(): void }) {
  return (
    <div className="apps-banner apps-page__notice" role="status">
      <strong>{allowedText(systems)}</strong>
      <p>The app is still running with what it had when it opened. It will keep saying it cannot read your data until you reload.</p>
      <button type="button" onClick={onReload}>
        Reload the app
      </button>
    </div>
  );
}
