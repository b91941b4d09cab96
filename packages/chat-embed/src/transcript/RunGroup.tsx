import type { ReasoningUIPart, UIMessage } from "ai";
import { useState } from "react";
import { CheckIcon, ChevronIcon, ShieldIcon, Spinner } from "./icons";
import type { MessageStatus } from "./messageStatus";
import type { ModelRoute } from "./modelRoute";
import type { IndexedPart } from "./partGroups";
import { ReasoningCard } from "./ReasoningCard";
import { runSummary, runSummaryTexts } from "./runSummary";
import { ToolCallCard } from "./ToolCallCard";
import { isToolPart } from "./toolParts";
import { useSecondTicker } from "./useSecondTicker";

export interface RunGroupProps {
  message: UIMessage;
  status: MessageStatus;
  parts: IndexedPart[];
  /** Only the message's first run shows the model route. */
  route: ModelRoute | null;
}

interface Timing {
  start: number | null;
  durationMs: number | null;
}

/** Reasoning and tool calls of one stretch of work, folded into a pill once they are done. */
export function RunGroup({ message, status, parts, route }: RunGroupProps) {
  const summary = runSummary(parts, message, status);
  const paused = summary.pendingApproval;
  const active = summary.running || paused;
  const [timing, setTiming] = useState<Timing>(() => ({ start: active ? Date.now() : null, durationMs: null }));
  if (active && timing.start === null) setTiming({ start: Date.now() - (timing.durationMs ?? 0), durationMs: null });
  if (!active && timing.start !== null) setTiming({ start: null, durationMs: Date.now() - timing.start });
  const now = useSecondTicker(active);
  const [userOpen, setUserOpen] = useState<boolean | null>(null);

  const texts = runSummaryTexts(summary, timing.durationMs);
  const open = paused || (userOpen ?? summary.running);

  if (!active && !open) {
    return (
      <div className="ochat-run">
        <button type="button" className="ochat-run-pill" aria-expanded={false} onClick={() => setUserOpen(true)}>
          <CheckIcon className="ochat-ok" />
          <span className="ochat-run-primary">{texts.primary}</span>
          {texts.meta !== "" || route?.fellBack ? " " : null}
          {texts.meta !== "" || route?.fellBack ? (
            <span className="ochat-run-meta">
              {texts.meta}
              {route?.fellBack ? `${texts.meta !== "" ? " " : ""}· ${route.label}` : ""}
            </span>
          ) : null}
          <ChevronIcon className="ochat-chevron" />
        </button>
      </div>
    );
  }

  const elapsed = timing.start !== null ? `${Math.max(0, Math.floor((now - timing.start) / 1000))}s` : null;
  return (
    <div className={paused ? "ochat-run ochat-run-open ochat-run-paused" : "ochat-run ochat-run-open"}>
      <button
        type="button"
        className="ochat-run-header"
        aria-expanded={open}
        aria-disabled={paused}
        onClick={() => {
          if (!paused) setUserOpen(!open);
        }}
      >
        {paused ? (
          <>
            <ShieldIcon className="ochat-brand" />
            <span className="ochat-run-primary">Needs your approval</span>{" "}
            <span className="ochat-run-meta">· paused at step {summary.pausedAtStep}</span>
          </>
        ) : summary.running ? (
          <>
            <Spinner />
            <span className="ochat-run-primary">Working</span>
            {summary.steps > 0 ? (
              <>
                {" "}
                <span className="ochat-run-meta">· step {summary.steps}</span>
              </>
            ) : null}
          </>
        ) : (
          <>
            <CheckIcon className="ochat-ok" />
            <span className="ochat-run-primary">{texts.primary}</span>
            {texts.meta !== "" ? (
              <>
                {" "}
                <span className="ochat-run-meta">{texts.meta}</span>
              </>
            ) : null}
          </>
        )}
        {active && elapsed !== null ? (
          <>
            {" "}
            <span className="ochat-run-elapsed">{elapsed}</span>
          </>
        ) : null}
        <ChevronIcon className="ochat-chevron" />
      </button>
      {open ? (
        <div className="ochat-run-body">
          {route !== null ? <div className="ochat-run-model">Model · {route.label}</div> : null}
          {parts.map(({ part, index }) =>
            isToolPart(part) ? (
              <ToolCallCard key={index} message={message} part={part} status={status} />
            ) : (
              <ReasoningCard key={index} part={part as ReasoningUIPart} />
            ),
          )}
        </div>
      ) : null}
    </div>
  );
}
