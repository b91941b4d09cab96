import { setupDesktopSettings } from "./settings/desktopSettings";
import { launchTelemetryCompanion, telemetrySettingsHooks } from "./telemetry/launchTelemetryCompanion";
import { checkForUpdates } from "./update/automaticUpdateCheck";
import { createDesktopUpdater } from "./update/desktopUpdater";

export interface DesktopExtrasOptions {
  doc: Document;
  storage: Storage | undefined;
  session: Storage | undefined;
}

/**
 * What only the desktop window adds once the signed-in page is running, in this order: the automatic
 * update check, the settings dialog, the telemetry sync. A chunk of its own, loaded after routing has
 * started, so that no first load (and no load of the browser build, which never runs it) carries it.
 */
export function startDesktopExtras({ doc, storage, session }: DesktopExtrasOptions): void {
  const updater = createDesktopUpdater();
  const updateHost = doc.getElementById("update-banner");
  if (updateHost) void checkForUpdates({ host: updateHost, updater, session });
  const host = doc.getElementById("desktop-settings");
  if (host && updateHost) {
    void setupDesktopSettings({ host, updateHost, updater, telemetry: telemetrySettingsHooks(storage), storage, session });
  }
  void launchTelemetryCompanion();
}
