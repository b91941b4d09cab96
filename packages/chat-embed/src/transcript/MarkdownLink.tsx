import { useState, type ComponentProps, type MouseEvent } from "react";
import { linkKind, urlForLog } from "./externalLink";

export interface MarkdownLinkProps extends ComponentProps<"a"> {
  /** The desktop build's system opener; null in a browser. */
  openExternal: ((url: string) => Promise<void>) | null;
}

const isPlainClick = (event: MouseEvent) =>
  event.button === 0 && !event.metaKey && !event.ctrlKey && !event.shiftKey && !event.altKey;

/** Links to other origins open outside the page, without opener or referrer. */
export function MarkdownLink({ openExternal, href, children, ...rest }: MarkdownLinkProps) {
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  if (!href || linkKind(href) !== "external") {
    return (
      <a href={href} {...rest}>
        {children}
      </a>
    );
  }
  const onClick = (event: MouseEvent<HTMLAnchorElement>) => {
    if (!openExternal || !isPlainClick(event)) return;
    event.preventDefault();
    setFailedUrl(null);
    openExternal(href).catch(() => {
      console.warn("failed to open external url", urlForLog(href));
      setFailedUrl(href);
    });
  };
  return (
    <>
      <a href={href} target="_blank" rel="noopener noreferrer" onClick={onClick} {...rest}>
        {children}
      </a>
      {failedUrl !== null ? (
        <>
          {" "}
          <span className="ochat-link-failed" role="alert">
            (couldn’t open this link — copy it: {failedUrl})
          </span>
        </>
      ) : null}
    </>
  );
}
