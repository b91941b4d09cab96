import { OPEN_SETTINGS_EVENT } from "@orvia-studio/page-contract";
import { isDesktopRuntime } from "@orvia-studio/sdk";
import { devicePreferenceSection } from "./devicePreferenceSection";
import { DAD_JOKES_PREFERENCE, POSITIVITY_PREFERENCE } from "./devicePreferences";
import { developerModeSection } from "./developerModeSection";
import { memoryLinkSection } from "./memoryLinkSection";
import { openModal } from "./modal";
import { buildSettingsDialog } from "./settingsDialog";

export interface WebSettingsOptions {
  host: HTMLElement;
  storage: Storage | undefined;
  // Hosted-app module names that get an override field.
  moduleNames: readonly string[];
  desktop?: boolean;
}

// Browser build only: the desktop build has its own dialog after sign-in.
export function setupWebSettings({
  host,
  storage,
  moduleNames,
  desktop = isDesktopRuntime(),
}: WebSettingsOptions): void {
  if (desktop) return;
  const doc = host.ownerDocument;
  const { dialog, body } = buildSettingsDialog(doc);
  body.append(
    devicePreferenceSection(doc, storage, DAD_JOKES_PREFERENCE),
    devicePreferenceSection(doc, storage, POSITIVITY_PREFERENCE),
    memoryLinkSection(doc),
    developerModeSection(doc, storage, moduleNames),
  );
  host.replaceChildren(dialog);
  (doc.defaultView ?? window).addEventListener(OPEN_SETTINGS_EVENT, () => {
    if (!dialog.open) openModal(dialog);
  });
}
