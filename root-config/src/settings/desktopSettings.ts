import { OPEN_SETTINGS_EVENT } from "@orvia-studio/page-contract";
import type { TelemetrySettingsHooks } from "../telemetry/launchTelemetryCompanion";
import type { DesktopUpdater } from "../update/desktopUpdater";
import { showUpdateOffer } from "../update/updatePrompt";
import { versionLabel } from "../update/versionLabel";
import { devicePreferenceSection } from "./devicePreferenceSection";
import { DAD_JOKES_PREFERENCE, POSITIVITY_PREFERENCE } from "./devicePreferences";
import { element } from "./element";
import { memoryLinkSection } from "./memoryLinkSection";
import { openModal } from "./modal";
import { buildSettingsDialog, checkboxOption, settingsSection } from "./settingsDialog";

export interface DesktopSettingsOptions {
  host: HTMLElement;
  updateHost: HTMLElement;
  updater: DesktopUpdater;
  telemetry: TelemetrySettingsHooks;
  storage: Storage | undefined;
  session: Storage | undefined;
}

async function readVersionLabel(updater: DesktopUpdater): Promise<string> {
  try {
    return versionLabel(await updater.version());
  } catch {
    return "";
  }
}

function telemetrySection(doc: Document, telemetry: TelemetrySettingsHooks): HTMLElement {
  const { section, checkbox } = checkboxOption(
    doc,
    "Contribute Claude Code telemetry",
    "Shares Claude Code usage data (sessions, tool calls, token counts — no prompt or file content) " +
      "with Brinwell for internal analysis. Turn off any time.",
  );
  checkbox.checked = !telemetry.readOptOut();
  checkbox.addEventListener("change", () => {
    telemetry.writeOptOut(!checkbox.checked);
    telemetry.rerun();
  });
  return section;
}

// Desktop build only, after sign-in.
export async function setupDesktopSettings(options: DesktopSettingsOptions): Promise<void> {
  const { host, updateHost, updater, telemetry, storage, session } = options;
  const doc = host.ownerDocument;
  const label = await readVersionLabel(updater);
  const { dialog, body } = buildSettingsDialog(doc);

  const checkButton = element(doc, "button", {
    className: "bw-settings__button",
    text: "Check for updates",
    attrs: { type: "button" },
  });
  const status = element(doc, "p", { className: "bw-settings__status", attrs: { role: "status" } });
  body.append(
    settingsSection(
      doc,
      element(doc, "p", { className: "bw-settings__version", text: label ? `Orvia Studio v${label}` : "Orvia Studio" }),
      checkButton,
      status,
    ),
    devicePreferenceSection(doc, storage, DAD_JOKES_PREFERENCE),
    devicePreferenceSection(doc, storage, POSITIVITY_PREFERENCE),
    memoryLinkSection(doc),
    telemetrySection(doc, telemetry),
  );
  host.replaceChildren(dialog);

  checkButton.addEventListener("click", async () => {
    checkButton.disabled = true;
    status.textContent = "Checking…";
    try {
      const update = await updater.check();
      if (update) {
        dialog.close();
        showUpdateOffer({ host: updateHost, update, updater, automatic: false, session });
      } else {
        status.textContent = "You're up to date";
      }
    } catch (error) {
      console.error("[desktop-update] manual check failed:", error);
      status.textContent = "Couldn't check for updates";
    } finally {
      checkButton.disabled = false;
    }
  });

  const open = () => {
    if (dialog.open) return;
    status.textContent = "";
    openModal(dialog);
  };
  (doc.defaultView ?? window).addEventListener(OPEN_SETTINGS_EVENT, open);
  try {
    await updater.onSettingsMenu(open);
  } catch (error) {
    console.error("[desktop-update] failed to register settings menu handler:", error);
  }
}
