import type { ReasoningUIPart } from "ai";
import { useState } from "react";
import { ChevronIcon, Spinner } from "./icons";

interface Timing {
  /** When the part was first seen streaming; null when it never was (a loaded thread). */
  start: number | null;
  seconds: number | null;
}

export function ReasoningCard({ part }: { part: ReasoningUIPart }) {
  const streaming = part.state === "streaming";
  const [timing, setTiming] = useState<Timing>(() => ({ start: streaming ? Date.now() : null, seconds: null }));
  const [open, setOpen] = useState(false);
  if (streaming && timing.start === null) setTiming({ start: Date.now(), seconds: null });
  if (!streaming && timing.start !== null && timing.seconds === null) {
    setTiming({ ...timing, seconds: Math.max(1, Math.round((Date.now() - timing.start) / 1000)) });
  }
  if (streaming) {
    return (
      <div className="ochat-step ochat-reasoning" role="status">
        <Spinner />
        <span>Thinking…</span>
      </div>
    );
  }
  return (
    <div className="ochat-step ochat-reasoning">
      <button type="button" className="ochat-step-row" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span>{timing.seconds !== null ? `Thought for ${timing.seconds}s` : "Thought about it"}</span>
        <ChevronIcon className="ochat-chevron" />
      </button>
      {open ? <div className="ochat-reasoning-text">{part.text}</div> : null}
    </div>
  );
}
