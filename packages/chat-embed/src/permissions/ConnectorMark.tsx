import { useState } from "react";
import { connectorInitials, connectorMarkUrl } from "./connectors";
import { useDarkTheme } from "./useDarkTheme";

interface ConnectorMarkProps {
  connector: string;
  gatewayBaseUrl: string;
}

/** The connector's icon from the gateway, or its initials when there is none to load. */
export function ConnectorMark({ connector, gatewayBaseUrl }: ConnectorMarkProps) {
  const dark = useDarkTheme();
  const url = connectorMarkUrl(gatewayBaseUrl, connector, dark);
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  if (url === null || failedUrl === url) {
    return (
      <span className="ochat-perm-mark ochat-perm-mark--initials" aria-hidden="true">
        {connectorInitials(connector)}
      </span>
    );
  }
  return <img className="ochat-perm-mark" src={url} alt="" aria-hidden="true" onError={() => setFailedUrl(url)} />;
}
