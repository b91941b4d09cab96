/** A control's failure, announced where the control is. */
export function ErrorText({ text }: { text: string | null }) {
  return text ? (
    <span className="skl-error" role="alert">
      {text}
    </span>
  ) : null;
}
