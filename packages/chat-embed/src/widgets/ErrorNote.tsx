/** A card's failure text, announced when it appears; nothing without one. */
export function ErrorNote({ text }: { text: string | null }) {
  return text ? (
    <p className="ochat-widget-error" role="alert">
      {text}
    </p>
  ) : null;
}
