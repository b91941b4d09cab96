import type { MouseEvent } from "react";
import { browserConnectUrl } from "../mainAction";
import { failureText } from "./actionError";

interface ConnectLinkProps {
  label: string;
  url: string;
  isDesktop: boolean;
  inert: boolean;
  openExternal: (url: string) => Promise<void>;
  onOpenFailed: (message: string) => void;
}

/**
 * In a browser the link leaves for the gateway's connect page, which returns to this page. The
 * desktop opens https connect pages in the system browser, as they are, and stays here; the local
 * gateway's plain-http page (which the opener refuses) opens in the window and returns to it.
 */
export function ConnectLink({ label, url, isDesktop, inert, openExternal, onOpenFailed }: ConnectLinkProps) {
  const external = isDesktop && new URL(url).protocol === "https:";
  const href = external ? url : browserConnectUrl(url, window.location.href);
  const onClick = (event: MouseEvent<HTMLAnchorElement>) => {
    if (inert) {
      event.preventDefault();
      return;
    }
    if (!external) return;
    event.preventDefault();
    openExternal(url).catch((error: unknown) =>
      onOpenFailed(failureText(error)),
    );
  };
  return (
    <a
      className="conn-action conn-connect"
      href={href}
      onClick={onClick}
      aria-disabled={inert ? "true" : undefined}
      tabIndex={inert ? -1 : undefined}
    >
      {label}
    </a>
  );
}
