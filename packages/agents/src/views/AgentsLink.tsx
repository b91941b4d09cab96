import type { ReactNode } from "react";
import { inPlaceClick, type Navigate } from "./navigation";

interface AgentsLinkProps {
  href: string;
  navigate: Navigate;
  className?: string;
  children: ReactNode;
}

/** A real link to an in-module route, followed without a page load on a plain click. */
export function AgentsLink({ href, navigate, className, children }: AgentsLinkProps) {
  return (
    <a href={href} className={className} onClick={(event) => inPlaceClick(event, navigate)}>
      {children}
    </a>
  );
}
