import { runErrorText } from "../protocol";
import { useChatViewHandle } from "../view/handle";
import { WarningIcon } from "./icons";

/** Under a message whose request failed: what happened, and Retry. */
export function RunErrorCard() {
  const handle = useChatViewHandle();
  const { title, detail } = runErrorText(handle.lastRequest());
  return (
    <div className="ochat-run-error" role="alert">
      <WarningIcon className="ochat-warn" />
      <div className="ochat-run-error-text">
        <strong>{title}</strong>
        <p>{detail}</p>
      </div>
      <button type="button" className="ochat-button" onClick={() => handle.retryContinuation()}>
        Retry
      </button>
    </div>
  );
}
