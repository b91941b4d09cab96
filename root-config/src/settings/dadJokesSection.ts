import { readDadJokes, writeDadJokes } from "./dadJokes";
import { checkboxOption } from "./settingsDialog";

export function dadJokesSection(doc: Document, storage: Storage | undefined): HTMLElement {
  const { section, checkbox } = checkboxOption(
    doc,
    "Dad jokes while you wait",
    "Tells a joke in the chat composer during long responses.",
  );
  checkbox.checked = readDadJokes(storage);
  checkbox.addEventListener("change", () => writeDadJokes(storage, checkbox.checked, doc.defaultView ?? window));
  return section;
}
