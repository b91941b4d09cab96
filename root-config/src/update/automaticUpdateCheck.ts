import { readItem } from "../chrome/safeStorage";
import type { DesktopUpdater } from "./desktopUpdater";
import { showUpdateOffer, UPDATE_DISMISSED_KEY } from "./updatePrompt";

export interface AutomaticUpdateCheckOptions {
  host: HTMLElement;
  updater: DesktopUpdater;
  session: Storage | undefined;
}

export async function checkForUpdates({ host, updater, session }: AutomaticUpdateCheckOptions): Promise<void> {
  if (!updater.isDesktop() || readItem(session, UPDATE_DISMISSED_KEY) === "1") return;
  let update;
  try {
    update = await updater.check();
  } catch (error) {
    console.error("[desktop-update] update check failed:", error);
    return;
  }
  if (update) showUpdateOffer({ host, update, updater, automatic: true, session });
}
