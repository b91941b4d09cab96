import type { SelectHTMLAttributes } from "react";
import { LabeledField } from "../LabeledField";
import { FIELD_STYLE } from "../tokens";

export interface SelectOption {
  value: string;
  label: string;
  disabled?: boolean;
}

export interface SelectProps extends Omit<SelectHTMLAttributes<HTMLSelectElement>, "onChange"> {
  label?: string;
  options: SelectOption[];
  onChange?: (value: string) => void;
}

export function Select({ label, options, onChange, style, className, ...rest }: SelectProps) {
  const field = (
    <select
      {...rest}
      className={["bw-dl-select", className].filter(Boolean).join(" ")}
      style={{ ...FIELD_STYLE, ...style }}
      onChange={(event) => onChange?.(event.currentTarget.value)}
    >
      {options.map((option) => (
        <option key={option.value} value={option.value} disabled={option.disabled}>
          {option.label}
        </option>
      ))}
    </select>
  );
  return <LabeledField label={label}>{field}</LabeledField>;
}

export default Select;
