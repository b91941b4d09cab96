import { runErrorText } from "../protocol";
import { useThreadRuntime } from "../view/threadRuntime";
import { WarningIcon } from "./icons";

/** Under a message whose request failed: what happened, and Retry. */
export function RunErrorCard() {
  const runtime = useThreadRuntime();
  const { title, detail } = runErrorText(runtime.lastRequest());
  return (
    <div className="ochat-run-error" role="alert">
      <WarningIcon className="ochat-warn" />
      <div className="ochat-run-error-text">
        <strong>{title}</strong>
        <p>{detail}</p>
      </div>
      <button type="button" className="ochat-button" onClick={() => runtime.retryContinuation()}>
        Retry
      </button>
    </div>
  );
}
