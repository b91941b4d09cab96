import { useEffect, useRef, useState, type ReactNode } from "react";
import type { DeliveryWindow, ReservedBubble } from "./bubblesClient";
import { REACTIONS, typedEmoji } from "./reactions";

export const MAX_NOTE_LENGTH = 240;

interface BubbleDialogProps {
  phase: "reveal" | "compose" | "sent";
  bubble: ReservedBubble | null;
  note: string | null;
  emoji: string;
  error: string | null;
  helpUrl?: string | undefined;
  onSwap(emoji: string): void;
  onCompose(): void;
  /** Settles when the send is over; a failure shows as `error` and the compose card keeps its text. */
  onSend(body: string, expiry: DeliveryWindow): Promise<void>;
  onClose(): void;
}

const HEADINGS = {
  reveal: "A bubble of positivity",
  compose: "Send a Bubble of Positivity",
  sent: "Your bubble is on its way",
} as const;

const httpsOnly = (url: string | undefined) => {
  try {
    return url !== undefined && new URL(url).protocol === "https:" ? url : null;
  } catch {
    return null;
  }
};

/** The modal over the empty chat that holds the reveal, compose and sent cards. */
export function BubbleDialog(props: BubbleDialogProps) {
  const { phase, onClose } = props;
  const closeRef = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    closeRef.current?.focus();
  }, [phase]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  let card: ReactNode;
  if (phase === "reveal") card = <RevealCard {...props} />;
  else if (phase === "compose") card = <ComposeCard {...props} />;
  else
    card = (
      <p className="ochat-bubble-card__text">
        It goes out after review. You won’t be told who receives it, and they won’t be told it was you.
      </p>
    );
  return (
    <div
      className="ochat-bubble-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget && phase !== "sent") onClose();
      }}
    >
      <div className="ochat-bubble-card" role="dialog" aria-modal="true" aria-labelledby="ochat-bubble-heading">
        <button ref={closeRef} type="button" className="ochat-bubble-card__close" aria-label="Close bubble of positivity" onClick={onClose}>
          ×
        </button>
        <h2 id="ochat-bubble-heading" className="ochat-bubble-card__heading">
          {HEADINGS[phase]}
        </h2>
        {card}
        {props.error ? (
          <p className="ochat-bubble-card__error" role="alert">
            {props.error}
          </p>
        ) : null}
      </div>
    </div>
  );
}

function RevealCard({ bubble, emoji, onSwap, onCompose, onClose }: BubbleDialogProps) {
  const [swapping, setSwapping] = useState(false);
  const [typed, setTyped] = useState("");
  const pick = (next: string) => {
    setSwapping(false);
    setTyped("");
    onSwap(next);
  };
  return (
    <>
      <p className="ochat-bubble-card__from">From a coworker · sent anonymously · written by a person, not Orvia</p>
      <p className="ochat-bubble-card__note">{bubble?.body}</p>
      <div className="ochat-bubble-card__reaction">
        <span className="ochat-bubble-chip">
          <span aria-hidden="true">{emoji}</span> Sent back
        </span>
        <button type="button" className="ochat-button" onClick={() => setSwapping((open) => !open)}>
          Swap
        </button>
      </div>
      <p className="ochat-bubble-card__fine">They’ll see this reaction. No name attached.</p>
      {swapping ? (
        <div className="ochat-bubble-swap">
          {REACTIONS.map((choice) => (
            <button key={choice} type="button" aria-pressed={choice === emoji} onClick={() => pick(choice)}>
              {choice}
            </button>
          ))}
          <input
            aria-label="Any other emoji"
            placeholder="+"
            maxLength={16}
            value={typed}
            onChange={(event) => {
              const found = typedEmoji(event.target.value);
              if (found) pick(found);
              else setTyped("");
            }}
          />
          <p className="ochat-bubble-card__fine">Or any emoji — ⌃⌘Space on Mac, Win+. on Windows</p>
        </div>
      ) : null}
      <div className="ochat-bubble-card__actions">
        <button type="button" className="ochat-button ochat-button--primary" onClick={onCompose}>
          Send One Back Out
        </button>
        <button type="button" className="ochat-button" onClick={onClose}>
          Maybe later
        </button>
      </div>
    </>
  );
}

function ComposeCard({ note, helpUrl, onSend, onClose }: BubbleDialogProps) {
  const [text, setText] = useState("");
  const [expiry, setExpiry] = useState<DeliveryWindow>("anytime");
  const [sending, setSending] = useState(false);
  const trimmed = text.trim();
  const canSend = trimmed.length >= 1 && trimmed.length <= MAX_NOTE_LENGTH && !sending;
  const help = httpsOnly(helpUrl);
  const send = async () => {
    setSending(true);
    await onSend(trimmed, expiry);
    setSending(false);
  };
  return (
    <>
      <p className="ochat-bubble-card__from">It surfaces for one random coworker the next time they open a new chat.</p>
      {note ? <p className="ochat-bubble-card__fine">{note}</p> : null}
      <textarea
        aria-label="Your message"
        rows={3}
        maxLength={MAX_NOTE_LENGTH}
        placeholder="Write something for whoever gets it. You won't know who that is — keep it general and kind."
        value={text}
        onChange={(event) => setText(event.target.value)}
      />
      <p className="ochat-bubble-card__fine">
        A Brinwell admin reads each bubble before it goes out, and they can see your name. Your coworker only ever sees the message.{" "}
        {help ? (
          <a href={help} target="_blank" rel="noopener noreferrer">
            How this works
          </a>
        ) : null}
      </p>
      <div className="ochat-bubble-card__actions">
        <button type="button" className="ochat-button ochat-button--primary" disabled={!canSend} onClick={() => void send()}>
          {sending ? "Sending…" : "Send Bubble"}
        </button>
        <button type="button" className="ochat-button" onClick={onClose}>
          Not now
        </button>
        <select
          aria-label="Delivery window"
          title="Optional: stop delivering after this window"
          value={expiry}
          onChange={(event) => setExpiry(event.target.value as DeliveryWindow)}
        >
          <option value="anytime">Deliver anytime</option>
          <option value="today">Today only</option>
          <option value="week">This week</option>
        </select>
        <span className="ochat-bubble-card__count">{MAX_NOTE_LENGTH - text.length} characters</span>
      </div>
    </>
  );
}
