import type { ApprovalMode, ModelIcon } from "../client";
import type { StarterIcon } from "./starterPrompts";

type UiIcon =
  | "attach"
  | "send"
  | "stop"
  | "file"
  | "check"
  | "external"
  | "close"
  | "chevron"
  | "mark"
  | "warning";

export type IconName = ModelIcon | StarterIcon | UiIcon | `approval-${ApprovalMode}`;

const PATHS: Record<IconName, string> = {
  spark: "M12 3v4M12 17v4M3 12h4M17 12h4M6 6l2.5 2.5M15.5 15.5 18 18M6 18l2.5-2.5M15.5 8.5 18 6",
  bolt: "M13 2 4 14h7l-1 8 9-12h-7l1-8z",
  brain:
    "M9 4a3 3 0 0 0-3 3 3 3 0 0 0-2 5 3 3 0 0 0 2 5 3 3 0 0 0 6 0V7a3 3 0 0 0-3-3zM15 4a3 3 0 0 1 3 3 3 3 0 0 1 2 5 3 3 0 0 1-2 5 3 3 0 0 1-6 0",
  stack: "M12 3l9 5-9 5-9-5 9-5zM3 13l9 5 9-5",
  build: "M14 6a4 4 0 0 0 5 5l-8 8a2 2 0 0 1-3-3l8-8a4 4 0 0 1-2-2z",
  coin: "M12 3a9 9 0 1 0 0 18 9 9 0 0 0 0-18zM15 9h-4a2 2 0 0 0 0 4h2a2 2 0 0 1 0 4H9M12 7v2M12 17v-2",
  gift: "M4 11h16v10H4zM3 7h18v4H3zM12 7v14M12 7c-2-4-6-3-5 0M12 7c2-4 6-3 5 0",
  rocket: "M12 15l-3-3c1-5 4-8 9-9-1 5-4 8-9 9zM9 12l-4 1 2-4h4M12 15l-1 4 4-2v-4M6 17l-2 3 3-2",
  note: "M6 3h9l4 4v14H6zM9 11h7M9 15h7",
  person: "M12 4a4 4 0 1 0 0 8 4 4 0 0 0 0-8zM4 21c1-4 4-6 8-6s7 2 8 6",
  calendar: "M4 6h16v15H4zM4 10h16M8 3v4M16 3v4",
  headset: "M4 14v-2a8 8 0 0 1 16 0v2M4 14h3v5H4zM17 14h3v5h-3z",
  people: "M9 5a3 3 0 1 0 0 6 3 3 0 0 0 0-6zM3 20c0-3 3-5 6-5s6 2 6 5M16 5a3 3 0 0 1 0 6M18 15c2 1 3 3 3 5",
  book: "M4 5a2 2 0 0 1 2-2h13v16H6a2 2 0 0 0-2 2zM4 5v16",
  "approval-ask": "M12 3a9 9 0 1 0 0 18 9 9 0 0 0 0-18zM10 9v6M14 9v6",
  "approval-reads": "M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12zM12 9a3 3 0 1 0 0 6 3 3 0 0 0 0-6z",
  "approval-all": "M13 2 4 14h7l-1 8 9-12h-7l1-8z",
  attach: "M20 11l-8 8a5 5 0 0 1-7-7l9-9a3 3 0 0 1 4 4l-9 9a1 1 0 0 1-2-2l8-8",
  send: "M12 19V5M5 12l7-7 7 7",
  stop: "M7 7h10v10H7z",
  file: "M6 3h8l5 5v13H6zM14 3v5h5",
  check: "M5 12l5 5 9-10",
  external: "M14 4h6v6M20 4l-9 9M18 14v6H4V6h6",
  close: "M6 6l12 12M18 6 6 18",
  chevron: "M6 9l6 6 6-6",
  mark: "M12 3a9 9 0 1 0 0 18 9 9 0 0 0 0-18zM8 13a4 4 0 0 0 8 0M9 9h.01M15 9h.01",
  warning: "M12 3l10 18H2zM12 10v5M12 18v.01",
};

export function Icon(props: { name: IconName; className?: string }) {
  return (
    <svg
      className={props.className ? `ochat-glyph ${props.className}` : "ochat-glyph"}
      viewBox="0 0 24 24"
      width="16"
      height="16"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d={PATHS[props.name]} />
    </svg>
  );
}
