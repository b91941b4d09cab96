import type { DetailsChange } from "../../client/appsClient";

export const MAX_NAME = 120;
export const MAX_DESCRIPTION = 2000;

export interface DetailsCheck {
  nameError: string | null;
  descriptionError: string | null;
  counter: string;
  /** The fields to send: the name trimmed, the description as typed; null when Save stays disabled. */
  change: DetailsChange | null;
}

export function checkDetails(stored: { name: string; description: string }, name: string, description: string): DetailsCheck {
  const trimmed = name.trim();
  const nameError = trimmed === "" ? "A name is required." : null;
  const excess = description.length - MAX_DESCRIPTION;
  const descriptionError = excess > 0 ? "That description is " + excess + " characters too long." : null;
  const change: DetailsChange = {};
  if (trimmed !== stored.name.trim()) change.name = trimmed;
  if (description !== stored.description) change.description = description;
  const valid = nameError === null && descriptionError === null && trimmed.length <= MAX_NAME;
  return {
    nameError,
    descriptionError,
    counter: description.length + " of " + MAX_DESCRIPTION + " characters",
    change: valid && Object.keys(change).length > 0 ? change : null,
  };
}
