import { Input } from "@k4471/bw-design-library/react/input";
import { Select } from "@k4471/bw-design-library/react/select";
import type { AgentRevision, Binding, FlowDefinition } from "../client/flowTypes";
import { isCompatible, outputChoices } from "../rules/bindingSources";
import { DEFAULT_MAX_LENGTH, readSchemaFields, type SchemaField } from "../rules/schemaFields";
import { UNAVAILABLE_DETAIL } from "./StepList";

export interface StepDetailsProps {
  definition: FlowDefinition;
  nodeId: string;
  revisionOf: (nodeId: string) => AgentRevision | null;
  disabled: boolean;
  onBind: (input: string, binding: Binding | null) => void;
}

type Source = "literal" | "input" | "output";

function InputBinding({ field, binding, definition, nodeId, revisionOf, disabled, onBind }: {
  field: SchemaField;
  binding: Binding | undefined;
  definition: FlowDefinition;
  nodeId: string;
  revisionOf: StepDetailsProps["revisionOf"];
  disabled: boolean;
  onBind: (binding: Binding | null) => void;
}) {
  const source: Source = binding?.kind ?? "literal";
  const automationInputs = (readSchemaFields(definition.inputSchema, 50) ?? []).filter((input) => isCompatible(input, field));
  const outputs = outputChoices(definition, nodeId, field, revisionOf);
  const maxLength = field.maxLength ?? DEFAULT_MAX_LENGTH;
  const offered =
    binding === undefined ||
    binding.kind === "literal" ||
    (binding.kind === "input" && automationInputs.some((input) => input.name === binding.path[0])) ||
    (binding.kind === "output" && outputs.some((choice) => choice.nodeId === binding.nodeId && choice.output === binding.path[0]));
  const chooseSource = (next: string) => {
    if (next === "literal") onBind({ kind: "literal", value: "" });
    else if (next === "input" || next === "output") onBind(null);
  };
  const help = `${field.required ? "Required. " : "Optional. "}Up to ${maxLength} characters.${field.description ? " " + field.description : ""}`;
  return (
    <fieldset className="oaut-binding" disabled={disabled}>
      <legend>{field.name}</legend>
      <Select
        label="Source"
        value={source}
        onChange={chooseSource}
        options={[
          { value: "literal", label: "Fixed text" },
          { value: "input", label: "Automation input" },
          { value: "output", label: "Previous step output" },
        ]}
      />
      {source === "literal" && (
        <Input
          label="Text"
          maxLength={maxLength}
          value={binding?.kind === "literal" ? binding.value : ""}
          onInput={(event) => onBind({ kind: "literal", value: event.detail.value })}
        />
      )}
      {source === "input" &&
        (automationInputs.length === 0 ? (
          <p>No compatible automation inputs are available for this input.</p>
        ) : (
          <Select
            label="Automation input"
            value={binding?.kind === "input" ? binding.path[0] : ""}
            onChange={(name) => onBind(name === "" ? null : { kind: "input", path: [name] })}
            options={[{ value: "", label: "Choose an automation input" }, ...automationInputs.map((input) => ({ value: input.name, label: input.name }))]}
          />
        ))}
      {source === "output" &&
        (outputs.length === 0 ? (
          <p>No compatible previous outputs are available for this input.</p>
        ) : (
          <Select
            label="Previous step output"
            value={binding?.kind === "output" ? JSON.stringify([binding.nodeId, binding.path[0]]) : ""}
            onChange={(value) => {
              if (value === "") return onBind(null);
              const [from, output] = JSON.parse(value) as [string, string];
              onBind({ kind: "output", nodeId: from, path: [output] });
            }}
            options={[
              { value: "", label: "Choose a previous output" },
              ...outputs.map((choice) => ({ value: JSON.stringify([choice.nodeId, choice.output]), label: choice.label })),
            ]}
          />
        ))}
      <p className="oaut-help">{help}</p>
      {!offered && <p role="status">The saved connection is unavailable or incompatible. Choose another source to replace it.</p>}
    </fieldset>
  );
}

export function StepDetails({ definition, nodeId, revisionOf, disabled, onBind }: StepDetailsProps) {
  const revision = revisionOf(nodeId);
  const node = definition.nodes.find((item) => item.id === nodeId);
  if (!node) return null;
  return (
    <section className="oaut-details" aria-label="Step details">
      <h2>Step details</h2>
      {revision === null ? (
        <p>Agent unavailable · {UNAVAILABLE_DETAIL}</p>
      ) : (
        <>
          <p>
            {revision.name} · Published version {revision.publishedVersion}
          </p>
          {revision.inputs.length === 0 && <p>This step has no inputs.</p>}
          {revision.inputs.map((field) =>
            field.type !== "string" ? (
              <p key={field.name}>{field.name}: this input type is not editable here yet.</p>
            ) : (
              <InputBinding
                key={field.name}
                field={field}
                binding={Object.prototype.hasOwnProperty.call(node.inputs, field.name) ? node.inputs[field.name] : undefined}
                definition={definition}
                nodeId={nodeId}
                revisionOf={revisionOf}
                disabled={disabled}
                onBind={(binding) => onBind(field.name, binding)}
              />
            ),
          )}
        </>
      )}
    </section>
  );
}
