import { Button } from "@k4471/bw-design-library/react/button";
import { Input } from "@k4471/bw-design-library/react/input";
import type { GatewayFeature } from "./useGatewayFeature";

/** What a tool or model feature says when it cannot be used, and its last failure. */
export function FeatureNotes({ feature, unavailable }: { feature: GatewayFeature; unavailable: string }) {
  return (
    <>
      {feature.state === "unavailable" && <p className="sa-app__note">{unavailable}</p>}
      {feature.error !== null && <p className="sa-app__error">{feature.error}</p>}
    </>
  );
}

export interface FeatureFormProps {
  feature: GatewayFeature;
  label: string;
  value: string;
  onChange(value: string): void;
  onSubmit(): void;
  submitLabel: string;
  busyLabel: string;
  unavailable: string;
}

// A one-field form that asks a tool or the model; once the feature is unavailable only its note is left.
export function FeatureForm({ feature, label, value, onChange, onSubmit, submitLabel, busyLabel, unavailable }: FeatureFormProps) {
  return (
    <>
      {feature.state !== "unavailable" && (
        <form
          className="sa-app__form"
          onSubmit={(event) => {
            event.preventDefault();
            if (value.trim() !== "") onSubmit();
          }}
        >
          <Input label={label} value={value} onInput={(event) => onChange(event.detail.value)} />
          <Button type="submit" variant="secondary" disabled={value.trim() === "" || feature.state === "busy"}>
            {feature.state === "busy" ? busyLabel : submitLabel}
          </Button>
        </form>
      )}
      <FeatureNotes feature={feature} unavailable={unavailable} />
    </>
  );
}
