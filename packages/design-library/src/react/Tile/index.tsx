import type { HTMLAttributes, ReactNode } from "react";

export type TileTone = "success" | "info" | "danger" | "neutral" | (string & {});

export interface TileProps extends Omit<HTMLAttributes<HTMLDivElement>, "title"> {
  /** The heading; `label` is the same for status tiles. */
  title?: ReactNode;
  label?: string;
  description?: ReactNode;
  icon?: ReactNode;
  /** A named glyph shown when there is neither `icon` nor `logoSrc`. */
  iconName?: string;
  logoSrc?: string;
  /** Colours the status mark. */
  tone?: TileTone;
  comingSoon?: boolean;
  footer?: ReactNode;
  selected?: boolean;
}

const TONE_COLOURS: Record<string, string> = {
  success: "var(--bw-success, #2f9e6a)",
  info: "var(--bw-info, #3b6fd8)",
  danger: "var(--bw-danger, #c23a5b)",
  neutral: "var(--bw-text-muted, #8a8276)",
};

function TileIcon({ icon, iconName, logoSrc }: Pick<TileProps, "icon" | "iconName" | "logoSrc">) {
  if (icon !== undefined) return <>{icon}</>;
  if (logoSrc !== undefined) return <img className="bw-dl-tile-logo" src={logoSrc} alt="" width={32} height={32} />;
  if (iconName !== undefined) {
    return (
      <span className="bw-dl-tile-glyph" data-icon={iconName} aria-hidden="true" style={{ width: 32, height: 32 }}>
        {iconName.charAt(0).toUpperCase()}
      </span>
    );
  }
  return null;
}

export function Tile({
  title,
  label,
  description,
  icon,
  iconName,
  logoSrc,
  tone,
  comingSoon = false,
  footer,
  selected = false,
  className,
  style,
  children,
  ...rest
}: TileProps) {
  const interactive = typeof rest.onClick === "function";
  return (
    <div
      {...rest}
      role={rest.role ?? (interactive ? "button" : undefined)}
      tabIndex={rest.tabIndex ?? (interactive ? 0 : undefined)}
      data-tone={tone}
      className={["bw-dl-tile", selected ? "is-selected" : "", comingSoon ? "is-coming-soon" : "", className].filter(Boolean).join(" ")}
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
        opacity: comingSoon ? 0.6 : 1,
        ...style,
      }}
    >
      <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
        <TileIcon icon={icon} iconName={iconName} logoSrc={logoSrc} />
        <strong>{title ?? label}</strong>
        {tone !== undefined && (
          <span
            className="bw-dl-tile-tone"
            aria-hidden="true"
            style={{ marginLeft: "auto", width: 8, height: 8, borderRadius: 4, background: TONE_COLOURS[tone] ?? TONE_COLOURS.neutral }}
          />
        )}
      </div>
      {comingSoon && <small style={{ color: "var(--bw-text-muted, #8a8276)" }}>Coming soon</small>}
      {description !== undefined && <div style={{ color: "var(--bw-text-muted, #8a8276)", fontSize: 13 }}>{description}</div>}
      {children}
      {footer !== undefined && <div>{footer}</div>}
    </div>
  );
}

export default Tile;
