import { readDevicePreference, writeDevicePreference, type DevicePreference } from "./devicePreferences";
import { checkboxOption } from "./settingsDialog";

export function devicePreferenceSection(doc: Document, storage: Storage | undefined, preference: DevicePreference): HTMLElement {
  const { section, checkbox } = checkboxOption(doc, preference.label, preference.hint);
  checkbox.checked = readDevicePreference(storage, preference);
  checkbox.addEventListener("change", () =>
    writeDevicePreference(storage, preference, checkbox.checked, doc.defaultView ?? window),
  );
  return section;
}
