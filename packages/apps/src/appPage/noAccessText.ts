/** How the no-access card names the owner, from the preview's owner name. */
export interface OwnerWords {
  owner: string;
  firstName: string;
  initials: string;
}

export function ownerWords(ownerName: string): OwnerWords {
  const owner = ownerName.trim();
  const words = owner === "" ? [] : owner.split(/\s+/);
  const initials = words
    .slice(0, 2)
    .map((word) => [...word][0] ?? "")
    .join("")
    .toUpperCase();
  return { owner, firstName: words[0] ?? "", initials: initials === "" ? "—" : initials };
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
