import { useChatUi } from "../view/chatUiContext";
import { fullAccessBannerShown } from "./approvalOptions";
import { Icon } from "./icons";

/** Above the composer while full access is on and not yet acknowledged for this thread. */
export function FullAccessBanner() {
  const settings = useChatUi();
  if (!settings || !fullAccessBannerShown(settings)) return null;
  return (
    <section className="ochat-full-access" aria-label="Full access is on for this thread">
      <Icon name="warning" className="ochat-full-access__icon" />
      <div className="ochat-full-access__text">
        <strong>Full access is on for this thread</strong>
        <p>
          Orvia can run every action (reads, writes, and sends) without pausing for your approval. Change this anytime
          with the control below.
        </p>
      </div>
      <button type="button" className="ochat-full-access__dismiss" onClick={settings.acknowledgeFullAccess}>
        Got it, dismiss
      </button>
    </section>
  );
}
