import { ErrorLine } from "../catalog/ErrorLine";
import { chatPromptLink } from "../rules/presentation";
import { editPrompt } from "./dock/pageDate";
import type { AppPageDeps } from "./pageDeps";
import type { CardAction } from "./useCardAction";

interface OwnerActionsProps {
  deps: Pick<AppPageDeps, "navigate">;
  appId: string;
  chatLabel: string;
  actionLabel: string;
  action: CardAction;
  onAction(): void;
}

/** The two buttons a card offers only the app's owner and editors: change it in chat, or one fix here. */
export function OwnerActions({ deps, appId, chatLabel, actionLabel, action, onAction }: OwnerActionsProps) {
  return (
    <>
      <div className="apps-page__actions">
        <button type="button" onClick={() => deps.navigate(chatPromptLink(editPrompt(appId)))}>
          {chatLabel}
        </button>
        <button type="button" disabled={action.busy} onClick={onAction}>
          {actionLabel}
        </button>
      </div>
      <ErrorLine text={action.error} />
      <p className="apps-hint">Only you see these two buttons. Everyone else sees the message above.</p>
    </>
  );
}
