import type { FileUIPart } from "ai";
import { useRef, useState, type ReactNode } from "react";
import { useChatUi } from "../view/chatUiContext";
import { ComposerDraftContext, type ComposerDraft } from "./composerDraft";
import { greetingText, ledeText } from "./emptyStateText";
import { Icon } from "./icons";
import { drawStarterPrompts, type StarterPrompt } from "./starterPrompts";

export interface EmptyStateSuggestion {
  title: string;
  prompt: string;
}

export interface EmptyStateProps {
  userName?: string | undefined;
  running: boolean;
  readOnly?: boolean | undefined;
  /** Appends a user message; used when no composer is mounted to take a card's prompt. */
  send(text: string, files: FileUIPart[]): void;
  /** The host's empty state and suggestions. */
  chrome?: { emptyState?: ReactNode; suggestions?: readonly EmptyStateSuggestion[] } | undefined;
  /** The composer element (null when read-only); cards put prompts into it. */
  composer: ReactNode;
  /** The bubbles scene, when the host gave a bubbles client and the full-access banner is not showing. */
  bubbles?: ReactNode;
}

type Card = Pick<StarterPrompt, "title" | "prompt" | "sendsAtOnce"> & Partial<Pick<StarterPrompt, "icon" | "description">>;

const isBlank = (value: unknown) => typeof value !== "string" || value.trim() === "";

export function EmptyState(props: EmptyStateProps) {
  const settings = useChatUi();
  const draft = useRef<ComposerDraft | null>(null);
  const [starters] = useState(drawStarterPrompts);
  const hostContent = props.chrome?.emptyState;
  const hasHostContent = hostContent !== undefined && hostContent !== null && hostContent !== false;
  const hostSuggestions = (props.chrome?.suggestions ?? []).filter(
    (entry) => !isBlank(entry.title) && !isBlank(entry.prompt),
  );

  let cards: readonly Card[] = [];
  if (!props.readOnly) {
    if (hostSuggestions.length > 0) cards = hostSuggestions.map((entry) => ({ ...entry, sendsAtOnce: true }));
    else if (!hasHostContent) cards = starters;
  }

  const chooseCard = (card: Card) => {
    if (!card.sendsAtOnce) {
      draft.current?.setText(card.prompt);
      return;
    }
    if (props.running) return;
    if (draft.current) draft.current.submit(card.prompt);
    else props.send(card.prompt, []);
  };

  return (
    <div className="ochat-empty">
      <ComposerDraftContext.Provider value={draft}>
        {hasHostContent ? (
          <div className="ochat-empty__host">{hostContent}</div>
        ) : (
          <div className="ochat-empty__hero">
            <Icon name="mark" className="ochat-empty__mark" />
            <h1 className="ochat-empty__greeting">{greetingText(props.userName)}</h1>
            <p className="ochat-empty__lede">{ledeText(settings ? settings.approvalLevel : null)}</p>
          </div>
        )}
        {props.readOnly ? null : props.composer}
        {hasHostContent ? null : props.bubbles}
        {cards.length > 0 ? (
          <section className="ochat-suggestions" aria-label="Try asking">
            <h2 className="ochat-suggestions__title">Try asking</h2>
            <div className="ochat-suggestions__grid">
              {cards.map((card) => (
                <button
                  key={card.title + card.prompt}
                  type="button"
                  className="ochat-suggestion"
                  onClick={() => chooseCard(card)}
                >
                  {card.icon ? <Icon name={card.icon} className="ochat-suggestion__icon" /> : null}
                  <span className="ochat-suggestion__title">{card.title}</span>
                  {card.description ? <span className="ochat-suggestion__description">{card.description}</span> : null}
                </button>
              ))}
            </div>
          </section>
        ) : null}
      </ComposerDraftContext.Provider>
    </div>
  );
}
