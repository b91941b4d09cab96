import { PROFILE_CACHE_KEY } from "@orvia-studio/page-contract";
import { applyProfile, readProfile } from "./profile";

export interface IdentityOptions {
  getProfile: () => Promise<Record<string, unknown>>;
  fetchPhoto?: (url: string) => Promise<Response>;
  storage?: Storage;
}

async function readAsDataUrl(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = "";
  for (let offset = 0; offset < bytes.length; offset += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(offset, offset + 0x8000));
  }
  return `data:${blob.type || "application/octet-stream"};base64,${btoa(binary)}`;
}

// The photo is cached inline so later pages show it without another request; any failure keeps its URL.
async function inlinePhoto(photoUrl: string, fetchPhoto: (url: string) => Promise<Response>): Promise<string> {
  try {
    const response = await fetchPhoto(photoUrl);
    if (!response.ok) return photoUrl;
    return await readAsDataUrl(await response.blob());
  } catch {
    return photoUrl;
  }
}

function cachedProfile(storage: Storage | undefined): unknown {
  try {
    const raw = storage?.getItem(PROFILE_CACHE_KEY);
    return raw == null ? undefined : JSON.parse(raw);
  } catch {
    return undefined;
  }
}

// Cached identity first, then the fresh one; a failed fetch leaves whatever is shown.
export async function loadIdentity(doc: Document, options: IdentityOptions): Promise<void> {
  const { storage, getProfile } = options;
  const fetchPhoto = options.fetchPhoto ?? ((url: string) => fetch(url));
  const cached = cachedProfile(storage);
  if (cached !== undefined) applyProfile(doc, readProfile(cached));

  let fresh: Record<string, unknown>;
  try {
    const body: unknown = await getProfile();
    if (typeof body !== "object" || body === null || Array.isArray(body)) return;
    fresh = body as Record<string, unknown>;
  } catch {
    return;
  }
  const photo = fresh.photoUrl;
  if (typeof photo === "string" && photo !== "" && !photo.startsWith("data:")) {
    fresh = { ...fresh, photoUrl: await inlinePhoto(photo, fetchPhoto) };
  }
  try {
    storage?.setItem(PROFILE_CACHE_KEY, JSON.stringify(fresh));
  } catch {
    // Shown anyway; only the next page load starts from the placeholder.
  }
  applyProfile(doc, readProfile(fresh));
}
