import { useMemo, useState } from "react";
import type { SkillSummary } from "../client";
import { findSlashQuery, matchSkills, type SlashQuery } from "./slashMenu";

export interface SlashMenuState {
  query: SlashQuery | null;
  matches: readonly SkillSummary[];
  active: number;
  open: boolean;
  /** Re-reads the "/<query>" before the caret after a change or caret move. */
  update(text: string, caret: number): void;
  close(): void;
  move(step: 1 | -1): void;
  highlight(index: number): void;
}

const sameQuery = (a: SlashQuery | null, b: SlashQuery | null) =>
  a === b || (a !== null && b !== null && a.start === b.start && a.query === b.query);

/** Without skills (no settings context) the menu never opens. */
export function useSlashMenu(skills: readonly SkillSummary[] | null): SlashMenuState {
  const [query, setQuery] = useState<SlashQuery | null>(null);
  const [highlighted, setHighlighted] = useState(0);
  const matches = useMemo(
    () => (skills && query ? matchSkills(skills, query.query) : []),
    [skills, query],
  );
  const active = highlighted < matches.length ? highlighted : 0;
  return {
    query,
    matches,
    active,
    open: matches.length > 0,
    update(text, caret) {
      const next = skills ? findSlashQuery(text, caret) : null;
      if (sameQuery(query, next)) return;
      setQuery(next);
      setHighlighted(0);
    },
    close: () => setQuery(null),
    move(step) {
      if (matches.length > 0) setHighlighted((active + step + matches.length) % matches.length);
    },
    highlight: setHighlighted,
  };
}
