import type { Audience } from "./audience";

export const UNKNOWN_AUTHOR = "someone with edit access";

function stillOpening(audience: Audience): string {
  if (audience.kind === "everyone") return "Everyone at Brinwell is still opening the older one.";
  if (audience.kind === "people" && audience.count === 0) return "Nobody else can open this app yet.";
  return "The people this is shared with are still opening the older one.";
}

/** The draft block's sentence; `author` is null until the directory answers, `date` empty when unknown. */
export function draftSentence(author: string | null, date: string, audience: Audience): string {
  const on = date === "" ? "" : " on " + date;
  return "There are changes nobody else can see. Changed by " + (author ?? UNKNOWN_AUTHOR) + on + ". " + stillOpening(audience);
}

export function publishLabel(audience: Audience): string {
  if (audience.kind === "everyone") return "Give everyone at Brinwell the changes";
  if (audience.kind === "unknown") return "Give people the changes";
  if (audience.count === 0) return "Make these the changes anyone opens";
  if (audience.count === 1) return "Give this 1 person the changes";
  return "Give these " + audience.count + " people the changes";
}

/** The discard question; every revision after the first is a saved change lost with it. */
export function discardQuestion(revision: number): string {
  const saved = revision - 1;
  const lost = saved < 1 ? "" : saved === 1 ? " 1 saved change is deleted with it." : " " + saved + " saved changes are deleted with it.";
  return "Throw away all the changes nobody else can see? The app goes back to what everyone else already opens." + lost;
}

export const DISCARD_WARNING = "There is no undo. Orvia cannot bring any of it back, and neither can IT.";
