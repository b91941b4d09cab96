import { initials } from "./dock/audience";

/** How the no-access card names the owner, from the preview's owner name. */
export interface OwnerWords {
  owner: string;
  firstName: string;
  initials: string;
}

export function ownerWords(ownerName: string): OwnerWords {
  const owner = ownerName.trim();
  return { owner, firstName: owner.split(/\s+/)[0] ?? "", initials: initials(owner) || "—" };
}

export function noAccessTitle({ owner }: OwnerWords): string {
  return owner === "" ? "Nobody has been given access to this app yet" : owner + " hasn’t given anyone access to this app yet";
}

export function askedText({ firstName }: OwnerWords): string {
  return "You have asked. " + (firstName === "" ? "They have" : firstName + " has") + " one message with your name and this app, and one tap on it lets you in.";
}

export function askLabel({ firstName }: OwnerWords): string {
  return firstName === "" ? "Ask for access" : "Ask " + firstName + " for access";
}

export function askNote({ firstName }: OwnerWords): string {
  return (firstName === "" ? "The owner gets" : firstName + " gets") + " one message with your name and the app you asked about. One tap on it lets you in.";
}
