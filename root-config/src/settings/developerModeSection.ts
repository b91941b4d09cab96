import { isDevMode, isValidLocalUrl, readAppOverrides, readLocalAppUrl, DEV_MODE_KEY } from "../routing/devOverrides";
import { writeItem } from "../chrome/safeStorage";
import { storeAppOverride, storeLocalAppUrl } from "./developerOverrides";
import { element } from "./element";
import { removeItem } from "./removeItem";
import { checkboxOption } from "./settingsDialog";

export const INVALID_LOCAL_URL_NOTE = "Must be http://localhost:<port>/… (localhost http only).";

// Stores only what the registry would accept; anything else keeps the last good value and shows the rule.
function localUrlField(
  doc: Document,
  label: (string | Node)[],
  placeholder: string,
  initial: string,
  store: (url: string) => void,
): HTMLElement {
  const input = element(doc, "input", {
    className: "bw-settings__input",
    attrs: { type: "text", placeholder, spellcheck: "false", autocomplete: "off" },
  });
  input.value = initial;
  const note = element(doc, "p", { className: "bw-settings__note", attrs: { "aria-live": "polite" } });
  note.hidden = true;
  input.addEventListener("input", () => {
    const url = input.value.trim();
    const accepted = url === "" || isValidLocalUrl(url);
    note.textContent = accepted ? "" : INVALID_LOCAL_URL_NOTE;
    note.hidden = accepted;
    if (accepted) store(url);
  });
  return element(
    doc,
    "div",
    { className: "bw-settings__field" },
    element(doc, "label", { className: "bw-settings__field-label" }, ...label, input),
    note,
  );
}

export function developerModeSection(
  doc: Document,
  storage: Storage | undefined,
  moduleNames: readonly string[],
): HTMLElement {
  const { section, checkbox } = checkboxOption(doc, "Developer mode");
  const guide = element(doc, "a", {
    text: "App Development Guide",
    attrs: { href: "/docs/app-development-guide.html", target: "_blank", rel: "noreferrer" },
  });
  section.append(
    element(
      doc,
      "p",
      { className: "bw-settings__hint" },
      "Build and iterate on Studio apps locally — see the ",
      guide,
      ".",
    ),
  );

  const overrides = readAppOverrides(storage);
  const fields = element(
    doc,
    "div",
    { className: "bw-settings__dev-fields" },
    localUrlField(
      doc,
      [
        "Local app URL (served at ",
        element(doc, "a", { text: "/apps/local-dev", attrs: { href: "/apps/local-dev" } }),
        ")",
      ],
      "http://localhost:5180/src/main.tsx",
      readLocalAppUrl(storage) ?? "",
      (url) => storeLocalAppUrl(storage, url),
    ),
    ...moduleNames.map((name) =>
      localUrlField(doc, ["Override " + name], "http://localhost:<port>/src/main.tsx", overrides[name] ?? "", (url) =>
        storeAppOverride(storage, name, url),
      ),
    ),
  );
  section.append(fields);

  checkbox.checked = isDevMode(storage);
  fields.hidden = !checkbox.checked;
  checkbox.addEventListener("change", () => {
    if (checkbox.checked) writeItem(storage, DEV_MODE_KEY, "true");
    else removeItem(storage, DEV_MODE_KEY);
    fields.hidden = !checkbox.checked;
  });
  return section;
}
