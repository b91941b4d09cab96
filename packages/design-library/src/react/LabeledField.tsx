import type { ReactElement } from "react";
import { LABEL_STYLE } from "./tokens";

/** A form field under its visible label; without a label the field stands alone. */
export function LabeledField({ label, children }: { label: string | undefined; children: ReactElement }) {
  if (!label) return children;
  return (
    <label style={LABEL_STYLE}>
      <span>{label}</span>
      {children}
    </label>
  );
}
