import type { DecisionLevel } from "./decision";

const LEVELS: ReadonlyArray<{ level: DecisionLevel; title: string; text: string }> = [
  {
    level: 1,
    title: "Your setting on one tool",
    text: "Allow, Ask or Deny on a single tool. Beats everything below, including a connector rule.",
  },
  {
    level: 2,
    title: "The irreversibility floor",
    text: "Tools that send mail or post to Slack always ask. A connector rule cannot lift it; only a tool-level allow can, and that lapses after 30 days.",
  },
  {
    level: 3,
    title: "The connector rule",
    text: "The most specific rule covering this tool — its capability if one is set, otherwise the rule for all of that system.",
  },
  { level: 4, title: "This conversation's mode", text: "What happens when nothing above applies." },
];

interface LevelsExplainerProps {
  open: boolean;
  marked: DecisionLevel | null;
  onToggle(): void;
}

export function LevelsExplainer({ open, marked, onToggle }: LevelsExplainerProps) {
  return (
    <section className="ochat-perm-levels">
      <button type="button" className="ochat-perm-link" aria-expanded={open} onClick={onToggle}>
        How a tool’s behaviour is decided
      </button>
      {open ? (
        <ol className="ochat-perm-levels-list">
          {LEVELS.map(({ level, title, text }) => (
            <li
              key={level}
              className={level === marked ? "ochat-perm-level ochat-perm-level--marked" : "ochat-perm-level"}
              aria-current={level === marked ? "true" : undefined}
            >
              <strong>{title}</strong>
              <span>{text}</span>
            </li>
          ))}
        </ol>
      ) : null}
    </section>
  );
}
