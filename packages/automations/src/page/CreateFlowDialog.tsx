import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import { useRef, useState } from "react";
import type { AutomationsClient } from "../client/automationsClient";
import { AutomationsUnauthorizedError } from "../client/errors";
import type { Flow } from "../client/flowTypes";

export interface CreateFlowDialogProps {
  client: AutomationsClient;
  onCreated: (flow: Flow) => void;
  onCancel: () => void;
  onUnauthorized: () => void;
}

export function CreateFlowDialog({ client, onCreated, onCancel, onUnauthorized }: CreateFlowDialogProps) {
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  // One key per name: a resubmit of the same name after a failure may be the same creation.
  const attempt = useRef<{ name: string; key: string } | null>(null);
  const trimmed = name.trim();
  const valid = trimmed.length >= 1 && trimmed.length <= 120;

  async function create() {
    if (!valid || busy) return;
    if (attempt.current?.name !== trimmed) attempt.current = { name: trimmed, key: crypto.randomUUID() };
    setBusy(true);
    setFailed(false);
    try {
      onCreated(await client.createFlow(trimmed, attempt.current.key));
    } catch (error) {
      if (error instanceof AutomationsUnauthorizedError) return onUnauthorized();
      setFailed(true);
      setBusy(false);
    }
  }

  return (
    <div className="oaut-dialog" role="dialog" aria-modal="true" aria-label="New automation">
      <h2>New automation</h2>
      <Input label="Name" value={name} maxLength={200} disabled={busy} onInput={(event) => setName(event.detail.value)} />
      {failed && <p role="alert">Your automation could not be created. Please try again.</p>}
      <div className="oaut-dialog__actions">
        <Button variant="secondary" disabled={busy} onClick={onCancel}>
          Cancel
        </Button>
        <Button disabled={!valid || busy} onClick={() => void create()}>
          Create
        </Button>
      </div>
    </div>
  );
}
