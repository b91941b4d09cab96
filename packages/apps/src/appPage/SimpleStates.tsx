/** The whole-page states that carry one line and at most one button. */
export function LoadingState() {
  return <p className="apps-status">Loading…</p>;
}

export function SignInState({ onSignIn }: { onSignIn(): void }) {
  return (
    <div className="apps-status">
      <p>Sign in to view this app.</p>
      <button type="button" onClick={onSignIn}>
        Sign in
      </button>
    </div>
  );
}

export function NotFoundState() {
  return <p className="apps-status">This app doesn't exist or you don't have access</p>;
}

export function LoadErrorState({ onRetry }: { onRetry(): void }) {
  return (
    <div className="apps-status">
      <p>Couldn’t load this app.</p>
      <button type="button" onClick={onRetry}>
        Try again
      </button>
    </div>
  );
}
