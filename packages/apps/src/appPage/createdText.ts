import type { Visibility } from "../client/appSummary";

export const DESCRIPTION_LIMIT = 2000;

/** Who the creator decides can open the new app; nothing is chosen at first. */
export type CreatedChoice = "everyone" | "only-me" | null;

export function visibilityStatement(visibility: Visibility): string {
  if (visibility === "private") {
    return "Right now, you are the only person who can open this. Nobody else at Brinwell can find it, open it, or know it exists. That stays true until you change it below.";
  }
  if (visibility === "org") {
    return "Anyone at Brinwell can open this. It is in the Apps list and it runs as whoever opens it, with their own access — never yours.";
  }
  return "The people you named can open this. Nobody else at Brinwell can find it or know it exists, and it runs as whoever opens it, with their own access.";
}

export function descriptionHint(storedDescription: string): string {
  return storedDescription.trim() === ""
    ? "Say what this does — nobody will open it without a line"
    : "Written from what you asked for. Edit it — you know your team’s words better.";
}

export function descriptionExcess(description: string): string | null {
  const excess = description.length - DESCRIPTION_LIMIT;
  return excess > 0 ? "That line is " + excess + " characters too long." : null;
}

export function confirmLabel(choice: CreatedChoice, saving: boolean): string {
  if (saving) return "Saving…";
  if (choice === "everyone") return "Put it in the Apps list";
  return choice === "only-me" ? "Save it, just for me" : "Save it";
}

export function confirmHint(choice: CreatedChoice, changedOutside: boolean): string {
  if (changedOutside) return "Who can open it changed while you were here — pick again";
  return choice === null ? "Pick one to carry on" : "You can change this any time";
}
