export const MAX_TAGS = 12;
export const MAX_TAG_LENGTH = 32;

/** Two tags are one tag when these keys are equal; "" is no tag at all. */
export function tagIdentityKey(tag: string): string {
  return tag.normalize("NFKC").toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
}

/** How a tag is written back: composed, without emoji presentation selectors, white space tidied. */
export function tagShownForm(tag: string): string {
  return tag.normalize("NFC").replace(/[\uFE0E\uFE0F]/g, "").replace(/\s+/g, " ").trim();
}

const compareCodeUnits = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

/** The first shown form per identity, sorted by identity key. */
export function canonicalTagList(tags: readonly string[]): string[] {
  const byKey = new Map<string, string>();
  for (const tag of tags) {
    const key = tagIdentityKey(tag);
    if (key !== "" && !byKey.has(key)) byKey.set(key, tagShownForm(tag));
  }
  return [...byKey.entries()].sort(([a], [b]) => compareCodeUnits(a, b)).map(([, shown]) => shown);
}

export function sameTagLists(a: readonly string[], b: readonly string[]): boolean {
  const keysA = canonicalTagList(a).map(tagIdentityKey);
  const keysB = canonicalTagList(b).map(tagIdentityKey);
  return keysA.length === keysB.length && keysA.every((key, index) => key === keysB[index]);
}
