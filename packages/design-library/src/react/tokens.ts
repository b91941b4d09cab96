import type { CSSProperties } from "react";

// Styles go through the style property (CSSOM), which a strict content policy allows; no injected <style>.
export const FIELD_STYLE: CSSProperties = {
  font: "inherit",
  color: "var(--bw-text, #1f1d1a)",
  background: "var(--bw-surface-raised, #fff)",
  border: "1px solid var(--bw-border-strong, rgba(0,0,0,.16))",
  borderRadius: "var(--bw-radius-md, 8px)",
  padding: "6px 10px",
  minHeight: 34,
};

export const LABEL_STYLE: CSSProperties = {
  display: "flex",
  flexDirection: "column",
  gap: 4,
  fontSize: 13,
  color: "var(--bw-text-muted, #8a8276)",
};
