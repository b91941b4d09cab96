import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { BubbleDialog } from "./BubbleDialog";
import { BubbleScheduler, systemClock, type SchedulerClock } from "./bubbleScheduler";
import { createBubblesClient, PositivityError, type BubblesClient, type GatewaySend, type ReservedBubble } from "./bubblesClient";
import { DEFAULT_REACTION } from "./reactions";
import "./bubbleStyles";

const BURST_MS = 300;
const NOTHING_WAITING = "Nothing waiting for you right now. Want to send one?";
const REACTION_FAILED = "We could not send your reaction just now.";
const SEND_FAILED = "That did not send. Your note is still here — try again.";

export type ScenePhase = "idle" | "popping" | "reveal" | "compose" | "sent";

export interface BubblesSceneProps {
  client: BubblesClient;
  /** True while the full-access banner shows. */
  suppressed: boolean;
  random?: () => number;
  clock?: SchedulerClock;
  /** The "How this works" page; shown only when it is an https address. */
  helpUrl?: string | undefined;
}

const isUnavailable = (error: unknown) => error instanceof PositivityError && error.unavailable;
const userMessage = (error: unknown, fallback: string) =>
  (error instanceof PositivityError ? error.userMessage : null) ?? fallback;

/** The bubble that rises through the empty chat's water, and the cards it opens. */
export function BubblesScene({ client, suppressed, random = Math.random, clock = systemClock, helpUrl }: BubblesSceneProps) {
  const [unavailable, setUnavailable] = useState(false);
  const [phase, setPhase] = useState<ScenePhase>("idle");
  const [rising, setRising] = useState<{ left: number; round: number } | null>(null);
  const [bubble, setBubble] = useState<ReservedBubble | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const [emoji, setEmoji] = useState<string>(DEFAULT_REACTION);
  const [error, setError] = useState<string | null>(null);
  const bubbleRef = useRef<HTMLButtonElement>(null);
  const burstLeft = useRef(0);
  const schedulerRef = useRef<BubbleScheduler | null>(null);
  // Results of operations started before a close or a newer pop are dropped.
  const operation = useRef(0);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const enabled = !suppressed && !unavailable;

  const later = (run: () => void, ms: number) => timers.current.push(clock.setTimeout(run, ms));
  const clearTimers = () => {
    timers.current.forEach((id) => clock.clearTimeout(id));
    timers.current = [];
  };

  useEffect(() => {
    const scheduler = new BubbleScheduler({
      clock,
      random,
      isVisible: () => document.visibilityState === "visible",
      hasFocus: () => bubbleRef.current !== null && document.activeElement === bubbleRef.current,
      show: (left) => setRising((previous) => ({ left, round: (previous?.round ?? 0) + 1 })),
      hide: () => setRising(null),
      ambientShown: () => void client.ambientShown().catch(() => undefined),
    });
    schedulerRef.current = scheduler;
    let live = true;
    const onVisibility = () => scheduler.visibilityChanged();
    document.addEventListener("visibilitychange", onVisibility);
    client.state().then(
      (state) => {
        if (live) scheduler.begin(state);
      },
      (failure: unknown) => {
        if (live && isUnavailable(failure)) setUnavailable(true);
      },
    );
    return () => {
      live = false;
      document.removeEventListener("visibilitychange", onVisibility);
      scheduler.dispose();
      schedulerRef.current = null;
    };
  }, [client, clock, random]);

  useEffect(() => {
    schedulerRef.current?.setEnabled(enabled && phase === "idle");
  }, [enabled, phase]);

  useEffect(() => clearTimers, []);

  useEffect(() => {
    if (!enabled || phase !== "idle") return;
    const onKey = (event: KeyboardEvent) => {
      if (event.code !== "KeyB" || !event.ctrlKey || !event.altKey || event.metaKey || event.repeat) return;
      if (event.getModifierState("AltGraph")) return;
      event.preventDefault();
      schedulerRef.current?.show();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [enabled, phase]);

  const close = useCallback(() => {
    operation.current += 1;
    clearTimers();
    setPhase("idle");
    setError(null);
  }, []);

  const pop = async () => {
    const current = ++operation.current;
    clearTimers();
    burstLeft.current = rising?.left ?? burstLeft.current;
    setRising(null);
    setPhase("popping");
    setEmoji(DEFAULT_REACTION);
    setError(null);
    const burst = new Promise<void>((resolve) => later(resolve, BURST_MS));
    let found: ReservedBubble | null;
    try {
      [found] = await Promise.all([client.reserved(), burst]);
    } catch (failure) {
      if (current !== operation.current) return;
      if (isUnavailable(failure)) setUnavailable(true);
      setPhase("idle");
      return;
    }
    if (current !== operation.current) return;
    schedulerRef.current?.stopRepeating();
    setBubble(found);
    if (!found) {
      setNote(NOTHING_WAITING);
      setPhase("compose");
      return;
    }
    setNote(null);
    setPhase("reveal");
    try {
      await client.react(found.id, DEFAULT_REACTION, true);
    } catch (failure) {
      if (current === operation.current) setError(userMessage(failure, REACTION_FAILED));
    }
  };

  const swap = async (next: string) => {
    if (!bubble) return;
    const current = operation.current;
    setEmoji(next);
    setError(null);
    try {
      await client.react(bubble.id, next, false);
    } catch {
      if (current === operation.current) setError(REACTION_FAILED);
    }
  };

  const send = async (body: string, expiry: Parameters<BubblesClient["send"]>[1]) => {
    const current = operation.current;
    setError(null);
    try {
      await client.send(body, expiry);
    } catch (failure) {
      if (current === operation.current) setError(userMessage(failure, SEND_FAILED));
      return;
    }
    if (current !== operation.current) return;
    setPhase("sent");
    later(close, 4200);
  };

  if (!enabled) return null;
  const left = (value: number) => ({ "--ochat-bubble-left": `${value}%` }) as CSSProperties;
  return (
    <div className="ochat-bubbles">
      {rising && phase === "idle" ? (
        <button
          key={rising.round}
          ref={bubbleRef}
          type="button"
          className="ochat-bubble"
          style={left(rising.left)}
          aria-label="A bubble of positivity"
          onClick={() => void pop()}
        />
      ) : null}
      {phase === "popping" ? <span className="ochat-bubble-burst" style={left(burstLeft.current)} aria-hidden="true" /> : null}
      {phase === "reveal" || phase === "compose" || phase === "sent" ? (
        <BubbleDialog
          phase={phase}
          bubble={bubble}
          note={note}
          emoji={emoji}
          error={error}
          helpUrl={helpUrl}
          onSwap={(next) => void swap(next)}
          onCompose={() => {
            setNote(null);
            setError(null);
            setPhase("compose");
          }}
          onSend={send}
          onClose={close}
        />
      ) : null}
    </div>
  );
}

/** The scene over its own client, made here so the client loads with the scene. */
export function ConnectedBubblesScene({ send, ...rest }: Omit<BubblesSceneProps, "client"> & { send: GatewaySend }) {
  const client = useMemo(() => createBubblesClient(send), [send]);
  return <BubblesScene client={client} {...rest} />;
}
