import { Input } from "@k4471/bw-design-library/react/input";
import { Select } from "@k4471/bw-design-library/react/select";
import { browserTimeZone, describeCron, scheduleTimeZones } from "@orvia-studio/schedules";
import { useEffect, useMemo, useRef, useState } from "react";
import type { FlowDefinition, FlowTrigger } from "../client/flowTypes";
import { cronOfTime, timeOfCron } from "../rules/dailyTime";
import { convertInputs } from "../rules/inputValues";
import { readSchemaFields } from "../rules/schemaFields";

export interface TriggerEditorProps {
  trigger: FlowTrigger;
  definition: FlowDefinition | null;
  disabled: boolean;
  onChange: (trigger: FlowTrigger) => void;
  /** False while a typed time or the schedule inputs are not valid: saving and publishing wait. */
  onValidity: (valid: boolean) => void;
}

const DEFAULT_TIME = "09:00";

function textOf(value: unknown): string {
  if (value === undefined || value === null) return "";
  return typeof value === "string" ? value : String(value);
}

export function TriggerEditor({ trigger, definition, disabled, onChange, onValidity }: TriggerEditorProps) {
  const storedTime = trigger.kind === "schedule" ? timeOfCron(trigger.cron) : null;
  const [timeText, setTimeText] = useState(storedTime ?? DEFAULT_TIME);
  const lastInputs = useRef<Record<string, unknown>>(trigger.kind === "schedule" ? trigger.inputs : {});
  const fields = useMemo(() => readSchemaFields(definition?.inputSchema ?? {}, 50), [definition]);
  const [inputTexts, setInputTexts] = useState<Record<string, string>>(() => {
    const texts: Record<string, string> = Object.create(null);
    for (const field of fields ?? []) texts[field.name] = textOf(lastInputs.current[field.name]);
    return texts;
  });
  const zones = useMemo(() => scheduleTimeZones(browserTimeZone()), []);

  useEffect(() => {
    if (storedTime !== null) setTimeText(storedTime);
  }, [storedTime]);

  const mode = trigger.kind === "manual" ? "manual" : storedTime !== null ? "daily" : "saved";
  const timeValid = mode !== "daily" || cronOfTime(timeText) !== null;
  // An input schema this form cannot edit keeps its stored values, which count as valid.
  const converted = fields === null ? lastInputs.current : convertInputs(fields, inputTexts);
  const inputsValid = mode === "manual" || converted !== null;
  useEffect(() => onValidity(timeValid && inputsValid), [timeValid, inputsValid, onValidity]);

  function chooseMode(next: string) {
    if (next === "manual") {
      if (trigger.kind === "schedule") lastInputs.current = trigger.inputs;
      return onChange({ kind: "manual" });
    }
    if (next !== "daily") return;
    const time = cronOfTime(timeText) !== null ? timeText : DEFAULT_TIME;
    setTimeText(time);
    const timezone = trigger.kind === "schedule" ? trigger.timezone : browserTimeZone();
    onChange({ kind: "schedule", cron: cronOfTime(time)!, timezone, inputs: lastInputs.current });
  }

  function typeTime(text: string) {
    setTimeText(text);
    const cron = cronOfTime(text);
    if (cron !== null && trigger.kind === "schedule") onChange({ ...trigger, cron });
  }

  function typeInput(name: string, text: string) {
    const texts = Object.assign(Object.create(null), inputTexts, { [name]: text }) as Record<string, string>;
    setInputTexts(texts);
    const values = fields ? convertInputs(fields, texts) : null;
    if (values !== null && trigger.kind === "schedule") {
      lastInputs.current = { ...values };
      onChange({ ...trigger, inputs: { ...values } });
    }
  }

  const modes = [
    { value: "manual", label: "Manually" },
    { value: "daily", label: "Every day" },
    ...(mode === "saved" ? [{ value: "saved", label: "Saved schedule" }] : []),
  ];
  return (
    <section className="oaut-trigger" aria-label="Schedule">
      <h2>Schedule</h2>
      <Select label="Run automation" value={mode} disabled={disabled} options={modes} onChange={chooseMode} />
      {mode === "saved" && trigger.kind === "schedule" && (
        <p>
          This saved timing is preserved. Choose Every day to change it. {describeCron(trigger.cron) ?? `Saved custom timing: ${trigger.cron}`}
        </p>
      )}
      {mode === "daily" && trigger.kind === "schedule" && (
        <>
          <Input label="Time" value={timeText} disabled={disabled} onInput={(event) => typeTime(event.detail.value)} />
          <p className="oaut-help">Use 24-hour time, for example 09:00.</p>
          {!timeValid && <p role="alert">Enter a time in 24-hour format, for example 09:00.</p>}
          <Select
            label="Time zone"
            value={trigger.timezone}
            disabled={disabled}
            options={zones.map((zone) => ({ value: zone, label: zone }))}
            onChange={(timezone) => onChange({ ...trigger, timezone })}
          />
        </>
      )}
      {mode !== "manual" && (
        <section aria-label="Schedule inputs">
          <h3>Schedule inputs</h3>
          <p>These values belong to your private draft. Save and publish them before enabling a schedule.</p>
          {fields === null ? (
            <p>
              These saved inputs need an advanced editor. Their values are preserved. Ask Kestrune to update them before
              publishing changes.
            </p>
          ) : (
            fields.map((field) => {
              const help = field.type === "number" ? "Enter a number." : field.type === "boolean" ? "Choose Yes or No." : "Enter text.";
              const choices = field.enum ? ` Choices: ${field.enum.join(", ")}.` : "";
              const label = field.name + (field.required ? " (required)" : "");
              return field.type === "boolean" ? (
                <Select
                  key={field.name}
                  label={label}
                  value={inputTexts[field.name] ?? ""}
                  disabled={disabled}
                  options={[
                    { value: "", label: "Choose Yes or No" },
                    { value: "true", label: "Yes" },
                    { value: "false", label: "No" },
                  ]}
                  onChange={(value) => typeInput(field.name, value)}
                />
              ) : (
                <div key={field.name}>
                  <Input label={label} value={inputTexts[field.name] ?? ""} disabled={disabled} onInput={(event) => typeInput(field.name, event.detail.value)} />
                  <p className="oaut-help">{help + choices}</p>
                </div>
              );
            })
          )}
          {!inputsValid && <p role="alert">Complete the required schedule inputs with valid values before saving or publishing.</p>}
        </section>
      )}
    </section>
  );
}
