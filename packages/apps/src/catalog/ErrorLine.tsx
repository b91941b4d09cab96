/** One failure message, announced when it appears; nothing when there is none. */
export function ErrorLine({ text }: { text: string | null }) {
  return text ? (
    <p className="apps-error" role="alert">
      {text}
    </p>
  ) : null;
}
