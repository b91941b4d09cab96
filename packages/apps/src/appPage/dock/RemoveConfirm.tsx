import { useEffect, useRef, useState } from "react";
import type { AppsClient } from "../../client/appsClient";
import { errorText } from "../../rules/presentation";
import { ErrorLine } from "../../catalog/ErrorLine";

interface RemoveConfirmProps {
  apps: Pick<AppsClient, "remove">;
  appId: string;
  name: string;
  onRemoved(): void;
  onCancel(): void;
}

/** The last question before the app and all its versions go, with Cancel holding the focus. */
export function RemoveConfirm({ apps, appId, name, onRemoved, onCancel }: RemoveConfirmProps) {
  const cancel = useRef<HTMLButtonElement>(null);
  const [removing, setRemoving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => cancel.current?.focus(), []);

  const remove = () => {
    setRemoving(true);
    setError(null);
    apps.remove(appId).then(onRemoved, (failure: unknown) => {
      setRemoving(false);
      setError(errorText(failure, "Could not remove that app."));
    });
  };

  return (
    <div className="apps-confirm" role="alertdialog" aria-label={"Remove " + name + "?"}>
      <p className="apps-dock__heading">{"Remove " + name + "?"}</p>
      <p>This deletes the app and every version of it for everyone with access. It cannot be undone.</p>
      <button type="button" ref={cancel} onClick={onCancel}>
        Cancel
      </button>
      <button type="button" className="apps-danger" disabled={removing} onClick={remove}>
        {removing ? "Removing…" : "Remove app"}
      </button>
      <ErrorLine text={error} />
    </div>
  );
}
