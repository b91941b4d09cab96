import type { InputHTMLAttributes } from "react";
import { LabeledField } from "../LabeledField";
import { FIELD_STYLE } from "../tokens";

export interface InputEventDetail {
  value: string;
}

export interface InputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "onInput" | "onChange"> {
  label?: string;
  // The component's own event: the current text is in `detail.value`.
  onInput?: (event: CustomEvent<InputEventDetail>) => void;
}

export function Input({ label, onInput, style, className, ...rest }: InputProps) {
  const field = (
    <input
      {...rest}
      className={["bw-dl-input", className].filter(Boolean).join(" ")}
      style={{ ...FIELD_STYLE, ...style }}
      onInput={(event) => {
        const value = event.currentTarget.value;
        onInput?.(new CustomEvent<InputEventDetail>("input", { detail: { value } }));
      }}
    />
  );
  return <LabeledField label={label}>{field}</LabeledField>;
}

export default Input;
