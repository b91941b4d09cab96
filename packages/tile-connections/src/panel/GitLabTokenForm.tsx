import { useId, useState, type FormEvent } from "react";
import { failureText } from "./actionError";
import { FailureNote } from "./FailureNote";

interface GitLabTokenFormProps {
  busy: boolean;
  /** Rejects with the failure; the form shows it. */
  save: (token: string) => Promise<void>;
}

export function GitLabTokenForm({ busy, save }: GitLabTokenFormProps) {
  const id = useId();
  // Held only while typed: cleared once saved, never written anywhere by the page.
  const [token, setToken] = useState("");
  const [error, setError] = useState<string | null>(null);
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setError(null);
    save(token).then(
      () => setToken(""),
      (failure: unknown) => setError(failureText(failure)),
    );
  };
  return (
    <form className="conn-form" onSubmit={onSubmit}>
      <label htmlFor={id}>GitLab personal access token</label>
      <input
        id={id}
        type="password"
        autoComplete="off"
        placeholder="glpat-…"
        value={token}
        onChange={(event) => setToken(event.target.value)}
      />
      <button type="submit" className="conn-action" disabled={busy}>
        Save token
      </button>
      <FailureNote message={error} />
    </form>
  );
}
