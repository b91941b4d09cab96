import type { HTMLAttributes, ReactNode } from "react";

export interface TileProps extends Omit<HTMLAttributes<HTMLDivElement>, "title"> {
  title: ReactNode;
  description?: ReactNode;
  icon?: ReactNode;
  footer?: ReactNode;
  selected?: boolean;
}

export function Tile({ title, description, icon, footer, selected = false, className, style, children, ...rest }: TileProps) {
  const interactive = typeof rest.onClick === "function";
  return (
    <div
      {...rest}
      role={rest.role ?? (interactive ? "button" : undefined)}
      tabIndex={rest.tabIndex ?? (interactive ? 0 : undefined)}
      className={["bw-dl-tile", selected ? "is-selected" : "", className].filter(Boolean).join(" ")}
      style={{
        display: "flex",
        flexDirection: "column",
        gap: 8,
        padding: 16,
        borderRadius: "var(--bw-radius-lg, 14px)",
        border: `1px solid ${selected ? "var(--bw-brand-500, #3f6b5c)" : "var(--bw-border, rgba(0,0,0,.09))"}`,
        background: "var(--bw-surface-raised, #fff)",
        boxShadow: "var(--bw-shadow-sm, 0 1px 2px rgba(0,0,0,.06))",
        cursor: interactive ? "pointer" : "default",
        ...style,
      }}
    >
      <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
        {icon}
        <strong>{title}</strong>
      </div>
      {description !== undefined && <div style={{ color: "var(--bw-text-muted, #8a8276)", fontSize: 13 }}>{description}</div>}
      {children}
      {footer !== undefined && <div>{footer}</div>}
    </div>
  );
}

export default Tile;
