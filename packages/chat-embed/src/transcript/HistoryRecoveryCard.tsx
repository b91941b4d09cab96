import { useLayoutEffect, useRef } from "react";
import { useThreadRuntime } from "../view/threadRuntime";
import { Spinner, WarningIcon } from "./icons";

/** The composer's text field; focus returns there when the card goes away under it. */
const COMPOSER_INPUT = ".ochat-composer__input";

/** Replaces the error card while the saved conversation is re-read. */
export function HistoryRecoveryCard({ state }: { state: "checking" | "failed" }) {
  const runtime = useThreadRuntime();
  const checking = state === "checking";
  const buttonRef = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => {
    const button = buttonRef.current;
    return () => {
      if (button === null || document.activeElement !== button) return;
      const scope = button.closest(".ochat-view") ?? document;
      scope.querySelector<HTMLElement>(COMPOSER_INPUT)?.focus();
    };
  }, []);
  return (
    <div
      className="ochat-run-error ochat-recovery"
      {...(checking ? { role: "status", "aria-label": "Checking saved conversation" } : {})}
    >
      {checking ? <Spinner /> : <WarningIcon className="ochat-warn" />}
      <div className="ochat-run-error-text">
        <strong>{checking ? "Checking the saved conversation…" : "The latest reply is unavailable."}</strong>
        <p>
          {checking
            ? "Looking for the latest reply. Nothing is sent again."
            : "The latest reply could not be loaded. Refresh to check the saved conversation."}
        </p>
      </div>
      {/* Inert rather than disabled while checking, so a focused button keeps focus until the card goes. */}
      <button
        ref={buttonRef}
        type="button"
        className="ochat-button"
        aria-disabled={checking}
        onClick={() => {
          if (!checking) runtime.runHistoryRecovery();
        }}
      >
        Refresh reply
      </button>
    </div>
  );
}
