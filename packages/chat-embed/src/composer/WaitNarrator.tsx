import { useCallback, useEffect, useRef, useState } from "react";
import { useDadJokesPreference } from "./dadJokesPreference";
import { createJokeBag, type JokeBag } from "./jokeBag";
import { JOKES } from "./jokes";
import { advanceNarrator, IDLE_NARRATOR, NARRATOR_TICK_MS, type NarratorEvent } from "./narratorState";

export interface WaitNarratorProps {
  running: boolean;
  /** A tool call waits for approval, or the last assistant message ended incomplete. */
  suppressed: boolean;
  /** The host's switch; default on. */
  jokes?: boolean | undefined;
}

export const DISCLAIMER = "Orvia can make mistakes — verify actions in connected tools.";

/** Under the dock composer: jokes while a long answer runs, else the disclaimer. */
export function WaitNarrator({ running, suppressed, jokes = true }: WaitNarratorProps) {
  const preference = useDadJokesPreference();
  const active = preference && jokes && !suppressed;
  const [state, setState] = useState(IDLE_NARRATOR);
  const stateRef = useRef(IDLE_NARRATOR);
  const bag = useRef<JokeBag | null>(null);

  // Jokes are drawn here, outside render and state updaters, so each transition draws exactly once.
  const apply = useCallback((event: NarratorEvent) => {
    const next = advanceNarrator(stateRef.current, event, () => (bag.current ??= createJokeBag(JOKES)).draw());
    if (next === stateRef.current) return;
    stateRef.current = next;
    setState(next);
  }, []);

  const previous = useRef({ running: false, active: false });
  useEffect(() => {
    const before = previous.current;
    previous.current = { running, active };
    const wasNarrating = before.running && before.active;
    if (!active) apply({ type: "suppress" });
    else if (running && !wasNarrating) apply({ type: before.running ? "resume" : "turn-start", now: Date.now() });
    else if (!running && wasNarrating) apply({ type: "turn-end", now: Date.now() });
  }, [running, active, apply]);

  const ticking = active && (running || state.phase === "tail");
  useEffect(() => {
    if (!ticking) return;
    const timer = setInterval(() => apply({ type: "tick", now: Date.now() }), NARRATOR_TICK_MS);
    return () => clearInterval(timer);
  }, [ticking, apply]);

  const collapsed = !preference || !jokes;
  return (
    <div className={collapsed ? "ochat-narrator ochat-narrator--collapsed" : "ochat-narrator"}>
      <span className="ochat-narrator__live" role="status" aria-live="polite">
        {running ? "Working" : ""}
      </span>
      {collapsed ? null : state.joke ? (
        <p className="ochat-narrator__joke">
          <span className="ochat-narrator__setup">{state.joke.setup}</span>{" "}
          <span className="ochat-narrator__punchline">{state.joke.punchline}</span>
        </p>
      ) : (
        <p
          className={
            state.phase === "interlude"
              ? "ochat-narrator__disclaimer ochat-narrator__disclaimer--shimmer"
              : "ochat-narrator__disclaimer"
          }
        >
          {DISCLAIMER}
        </p>
      )}
    </div>
  );
}
