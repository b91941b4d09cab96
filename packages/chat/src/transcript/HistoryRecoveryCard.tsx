import { useChatViewHandle } from "../view/handle";
import { Spinner, WarningIcon } from "./icons";

/** Replaces the error card while the saved conversation is re-read. */
export function HistoryRecoveryCard({ state }: { state: "checking" | "failed" }) {
  const handle = useChatViewHandle();
  const checking = state === "checking";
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
      <button
        type="button"
        className="ochat-button"
        disabled={checking}
        onClick={() => handle.runHistoryRecovery()}
      >
        Refresh reply
      </button>
    </div>
  );
}
