import { loginReturnUrl, type AuthClient } from "@orvia-studio/sdk";
import { Button } from "@k4471/bw-design-library/react/button";
import type { ReactNode } from "react";
import type { CollectionStatus } from "./useCollection";

export interface AppFrameProps {
  title: string;
  summary: string;
  status: CollectionStatus;
  error: string | null;
  auth: AuthClient;
  /** A tool or model call met a 401: the whole app shows the signed-out offer. */
  signedOut?: boolean;
  children: ReactNode;
}

// The parts every sample app shares: heading, loading line, signed-out offer and the last error.
export function AppFrame({ title, summary, status: listed, error, auth, signedOut = false, children }: AppFrameProps) {
  const status = signedOut ? "signed-out" : listed;
  return (
    <section className="sa-app" aria-label={title}>
      <header className="sa-app__header">
        <h2 className="sa-app__title">{title}</h2>
        <p className="sa-app__summary">{summary}</p>
      </header>
      {status === "loading" && <p className="sa-app__status">Loading…</p>}
      {status === "signed-out" && (
        <div className="sa-app__signed-out">
          <p>You are signed out.</p>
          <Button onClick={() => void auth.beginLogin(loginReturnUrl())}>Sign in</Button>
        </div>
      )}
      {status === "failed" && <p className="sa-app__error">Could not load your data: {error}</p>}
      {status === "ready" && (
        <>
          {error !== null && (
            <p className="sa-app__error" role="alert">
              {error}
            </p>
          )}
          {children}
        </>
      )}
    </section>
  );
}
