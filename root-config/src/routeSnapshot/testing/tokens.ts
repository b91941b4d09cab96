// Unsigned tokens with chosen claims: the snapshot rules read claims and never verify a signature.
export function tokenWith(claims: Record<string, unknown>): string {
  const part = (value: unknown) => btoa(JSON.stringify(value)).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  return `${part({ alg: "HS256", typ: "JWT" })}.${part(claims)}.signature`;
}

export const NOW_MS = Date.UTC(2027, 0, 3, 12, 0, 0);
/** A token of `user` that is live for another hour after NOW_MS. */
export const liveToken = (user: string) => tokenWith({ sub: user, exp: NOW_MS / 1000 + 3600 });
