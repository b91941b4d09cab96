import { useState } from "react";
import { connectorInitials, connectorMarkUrl, isKnownConnector } from "./connectors";
import { useDarkTheme } from "./useDarkTheme";

interface ConnectorMarkProps {
  connector: string;
  gatewayBaseUrl: string;
  /** The host's class; the initials badge adds "<className>--initials". */
  className: string;
  /** Only systems of the display-name table fetch a logo; others are drawn at once. */
  knownOnly?: boolean;
}

/** The connector's icon from the gateway, or its initials when there is none to load. */
export function ConnectorMark({ connector, gatewayBaseUrl, className, knownOnly = false }: ConnectorMarkProps) {
  const dark = useDarkTheme();
  const url = knownOnly && !isKnownConnector(connector) ? null : connectorMarkUrl(gatewayBaseUrl, connector, dark);
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  if (url === null || failedUrl === url) {
    return (
      <span className={`${className} ${className}--initials`} aria-hidden="true">
        {connectorInitials(connector)}
      </span>
    );
  }
  return <img className={className} src={url} alt="" aria-hidden="true" onError={() => setFailedUrl(url)} />;
}
