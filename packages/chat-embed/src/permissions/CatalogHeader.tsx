import type { ApprovalMode } from "../client";

const MODE_PILLS: Readonly<Record<ApprovalMode, string>> = {
  all: "never ask",
  reads: "auto-approve read-only tools",
  ask: "ask every time",
};

interface CatalogHeaderProps {
  toolCount: number;
  connectorCount: number;
  mode: ApprovalMode;
}

export function CatalogHeader({ toolCount, connectorCount, mode }: CatalogHeaderProps) {
  return (
    <div className="ochat-perm-catalog-head">
      <p>{`${toolCount} tools across ${connectorCount} connected systems`}</p>
      <span className="ochat-perm-pill">{`This conversation: ${MODE_PILLS[mode]}`}</span>
      <p className="ochat-perm-muted">
        For reference. The mode is per conversation; everything below is yours, in every conversation.
      </p>
    </div>
  );
}
