export const SESSION_ID_KEY = "orvia_studio_session_id";

interface RandomSource {
  randomUUID?: () => string;
  getRandomValues?: (bytes: Uint8Array) => Uint8Array;
}

/** A version-4 UUID, with fallbacks for pages that lack `randomUUID` or a cryptographic source. */
export function generateSessionId(random: RandomSource | undefined = globalThis.crypto): string {
  if (typeof random?.randomUUID === "function") return random.randomUUID();
  const bytes = new Uint8Array(16);
  if (typeof random?.getRandomValues === "function") {
    random.getRandomValues(bytes);
  } else {
    for (let i = 0; i < bytes.length; i++) bytes[i] = Math.floor(Math.random() * 256);
  }
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  return [hex.slice(0, 8), hex.slice(8, 12), hex.slice(12, 16), hex.slice(16, 20), hex.slice(20)].join("-");
}

let pageSessionId: string | null = null;

/**
 * One id per tab: sessionStorage survives reloads and is separate per tab. Where sessionStorage
 * is missing or refuses access, one id is kept for the life of the page instead.
 */
export function currentSessionId(): string {
  try {
    const stored = sessionStorage.getItem(SESSION_ID_KEY);
    if (stored !== null) return stored;
    const fresh = generateSessionId();
    sessionStorage.setItem(SESSION_ID_KEY, fresh);
    return fresh;
  } catch {
    pageSessionId ??= generateSessionId();
    return pageSessionId;
  }
}
