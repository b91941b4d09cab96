import { Button } from "@k4471/bw-design-library/react/button";
import { Select } from "@k4471/bw-design-library/react/select";
import { useEffect, useRef, useState } from "react";
import type { AutomationsClient } from "../client/automationsClient";
import type { AgentRevision, OwnedAgent } from "../client/flowTypes";
import type { SchemaField } from "../rules/schemaFields";

export interface AddStepDialogProps {
  client: AutomationsClient;
  onAdd: (revision: AgentRevision) => void;
  onCancel: () => void;
}

function fieldList(fields: SchemaField[]): string {
  return fields.length === 0 ? "None" : fields.map((field) => `${field.name} (${field.type})`).join(", ");
}

export function AddStepDialog({ client, onAdd, onCancel }: AddStepDialogProps) {
  const [agents, setAgents] = useState<OwnedAgent[] | null | "failed">(null);
  const [chosen, setChosen] = useState("");
  const [revision, setRevision] = useState<AgentRevision | null | "loading" | "failed">(null);
  const pending = useRef<AbortController | null>(null);

  useEffect(() => {
    const abort = new AbortController();
    client.listOwnedAgents(abort.signal).then(setAgents, () => {
      if (!abort.signal.aborted) setAgents("failed");
    });
    return () => abort.abort();
  }, [client]);

  useEffect(() => () => pending.current?.abort(), []);

  function choose(agentId: string) {
    setChosen(agentId);
    // A newer choice cancels the older request.
    pending.current?.abort();
    if (agentId === "") return setRevision(null);
    const abort = new AbortController();
    pending.current = abort;
    setRevision("loading");
    client.getPublishedAgentRevision(agentId, abort.signal).then(
      (loaded) => !abort.signal.aborted && setRevision(loaded),
      () => !abort.signal.aborted && setRevision("failed"),
    );
  }

  return (
    <div className="oaut-dialog" role="dialog" aria-modal="true" aria-label="Add agent step">
      <h2>Add agent step</h2>
      {agents === null ? (
        <p>Loading your published agents…</p>
      ) : agents === "failed" ? (
        <p role="alert">Your published agents could not be loaded.</p>
      ) : agents.length === 0 ? (
        <p>No owned published agents are available.</p>
      ) : (
        <Select
          label="Published agent"
          value={chosen}
          onChange={choose}
          options={[{ value: "", label: "Choose an agent" }, ...agents.map((agent) => ({ value: agent.id, label: agent.name }))]}
        />
      )}
      {revision === "loading" && <p>Loading published revision…</p>}
      {revision === "failed" && (
        <p role="alert">This published agent revision could not be loaded. Choose another agent or try again.</p>
      )}
      {revision !== null && typeof revision === "object" && (
        <div className="oaut-revision">
          <strong>{revision.name}</strong>
          <p>Published version {revision.publishedVersion}</p>
          <p>Inputs: {fieldList(revision.inputs)}</p>
          <p>Outputs: {fieldList(revision.outputs)}</p>
          <p>
            This step stays pinned to this published version. Required input bindings will need to be configured before
            publishing the automation.
          </p>
        </div>
      )}
      <div className="oaut-dialog__actions">
        <Button variant="secondary" onClick={onCancel}>
          Cancel
        </Button>
        <Button disabled={revision === null || typeof revision !== "object"} onClick={() => typeof revision === "object" && revision && onAdd(revision)}>
          Add step
        </Button>
      </div>
    </div>
  );
}
