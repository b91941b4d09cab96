import type { SelectHTMLAttributes } from "react";
import { FIELD_STYLE, LABEL_STYLE } from "../tokens";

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
  if (!label) return field;
  return (
    <label style={LABEL_STYLE}>
      <span>{label}</span>
      {field}
    </label>
  );
}

export default Select;
