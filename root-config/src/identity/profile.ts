import { initialsOf } from "./initials";

export interface Profile {
  displayName: string;
  org: string;
  photoUrl: string | null;
  studioAdmin: boolean;
}

const text = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

// Gateway data is read defensively: wrong types read as absent, and only a literal true grants admin.
export function readProfile(body: unknown): Profile {
  const record = typeof body === "object" && body !== null ? (body as Record<string, unknown>) : {};
  const capabilities = record.capabilities;
  const photo = record.photoUrl;
  return {
    displayName: text(record.displayName),
    org: text(record.org),
    photoUrl: typeof photo === "string" && photo !== "" ? photo : null,
    studioAdmin:
      typeof capabilities === "object" &&
      capabilities !== null &&
      (capabilities as Record<string, unknown>).studioAdmin === true,
  };
}

function setText(doc: Document, selector: string, value: string): void {
  for (const element of doc.querySelectorAll(selector)) element.textContent = value;
}

export function applyProfile(doc: Document, profile: Profile): void {
  if (profile.displayName !== "") setText(doc, ".bw-account__name, .bw-account-menu__name", profile.displayName);
  setText(doc, ".bw-account__org, .bw-account-menu__org", profile.org);
  for (const link of doc.querySelectorAll<HTMLElement>(".bw-nav__link--admin")) link.hidden = !profile.studioAdmin;

  const avatar = doc.querySelector<HTMLElement>(".bw-account__avatar");
  if (!avatar) return;
  if (profile.photoUrl !== null) {
    let photo = avatar.querySelector<HTMLImageElement>("img.bw-account__photo");
    if (!photo) {
      photo = doc.createElement("img");
      photo.className = "bw-account__photo";
      photo.alt = "";
      avatar.prepend(photo);
    }
    photo.src = profile.photoUrl;
  } else if (profile.displayName !== "") {
    const initials = avatar.querySelector(".bw-account__initials");
    if (initials) initials.textContent = initialsOf(profile.displayName);
  }
}
