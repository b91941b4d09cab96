/** A token stays usable this long after its `exp`, to absorb clock skew between page and gateway. */
const EXPIRY_GRACE_MS = 30_000;

function decodeBase64Url(text: string): string {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
  return new TextDecoder().decode(bytes);
}

/** The token's claims, read without verifying it; null when its payload is not a JSON object. */
export function readTokenClaims(token: string): Record<string, unknown> | null {
  const payload = token.split(".")[1];
  if (payload === undefined) return null;
  try {
    const claims: unknown = JSON.parse(decodeBase64Url(payload));
    return typeof claims === "object" && claims !== null && !Array.isArray(claims)
      ? (claims as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

function readExp(token: string): number | null {
  const exp = readTokenClaims(token)?.exp;
  return typeof exp === "number" ? exp : null;
}

/**
 * Reads the token's `exp` without verifying it. A token that cannot be read is treated as live:
 * the gateway's 401 is the authority on it.
 */
export function isTokenExpired(token: string, nowMs: number = Date.now()): boolean {
  const exp = readExp(token);
  return exp !== null && exp * 1000 + EXPIRY_GRACE_MS <= nowMs;
}
