/** An action's failure, shown inside the panel, which stays open. */
export function FailureNote({ message }: { message: string | null }) {
  if (message === null) return null;
  return (
    <p className="conn-form-error" role="alert">
      {message}
    </p>
  );
}
