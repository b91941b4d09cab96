import type { ReactNode } from "react";

interface EmptyStateProps {
  title: string;
  text: string;
  children?: ReactNode;
}

export function EmptyState({ title, text, children }: EmptyStateProps) {
  return (
    <div className="ochat-perm-empty">
      <p className="ochat-perm-empty-title">{title}</p>
      <p className="ochat-perm-muted">{text}</p>
      {children}
    </div>
  );
}
