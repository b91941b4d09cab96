import type { InputHTMLAttributes, ReactNode } from "react";

export interface CheckboxProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "onChange"> {
  label?: ReactNode;
  onChange?: (checked: boolean) => void;
}

export function Checkbox({ label, onChange, className, style, ...rest }: CheckboxProps) {
  return (
    <label
      className={["bw-dl-checkbox", className].filter(Boolean).join(" ")}
      style={{ display: "inline-flex", alignItems: "center", gap: 8, cursor: rest.disabled ? "default" : "pointer", ...style }}
    >
      <input
        {...rest}
        type="checkbox"
        style={{ accentColor: "var(--bw-brand-500, #3f6b5c)", width: 16, height: 16 }}
        onChange={(event) => onChange?.(event.currentTarget.checked)}
      />
      {label !== undefined && <span>{label}</span>}
    </label>
  );
}

export default Checkbox;
