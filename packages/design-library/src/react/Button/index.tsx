import type { ButtonHTMLAttributes, CSSProperties } from "react";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
}

const VARIANTS: Record<ButtonVariant, CSSProperties> = {
  primary: { background: "var(--bw-brand-500, #3f6b5c)", color: "var(--bw-text-on-brand, #fff)", borderColor: "transparent" },
  secondary: { background: "var(--bw-surface-raised, #fff)", color: "var(--bw-text, #1f1d1a)" },
  ghost: { background: "transparent", color: "var(--bw-text, #1f1d1a)", borderColor: "transparent" },
  danger: { background: "var(--bw-danger, #b3261e)", color: "#fff", borderColor: "transparent" },
};

export function Button({ variant = "primary", type = "button", style, className, ...rest }: ButtonProps) {
  return (
    <button
      {...rest}
      type={type}
      className={["bw-dl-button", `bw-dl-button--${variant}`, className].filter(Boolean).join(" ")}
      style={{
        font: "inherit",
        fontWeight: 600,
        padding: "6px 14px",
        minHeight: 34,
        borderRadius: "var(--bw-radius-md, 8px)",
        border: "1px solid var(--bw-border-strong, rgba(0,0,0,.16))",
        cursor: rest.disabled ? "default" : "pointer",
        opacity: rest.disabled ? 0.6 : 1,
        ...VARIANTS[variant],
        ...style,
      }}
    />
  );
}

export default Button;
