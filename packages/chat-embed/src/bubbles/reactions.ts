/** The reactions offered by Swap; the first is the one popping sends. */
export const REACTIONS = ["💙", "✨", "🙌", "🫶", "🐟"] as const;
export const DEFAULT_REACTION = REACTIONS[0];

const EMOJI_START = /^(?:\p{Extended_Pictographic}|\p{Regional_Indicator})/u;
const segmenter = new Intl.Segmenter(undefined, { granularity: "grapheme" });

/** The first grapheme of typed text when it is an emoji (a pictograph or a flag), else null. */
export function typedEmoji(input: string): string | null {
  const first = segmenter.segment(input.trim())[Symbol.iterator]().next();
  if (first.done) return null;
  const grapheme = first.value.segment;
  return EMOJI_START.test(grapheme) ? grapheme : null;
}
