import { useEffect, useState } from "react";
import type { ToolMetadata } from "./capabilities";
import type { GrantsClient } from "./grantsClient";

/** The gateway's tool list, read once per sheet; null until it answers, and empty when it cannot be read. */
export function useToolMetadata(grants: Pick<GrantsClient, "listGatewayTools">): ReadonlyMap<string, ToolMetadata> | null {
  const [metadata, setMetadata] = useState<ReadonlyMap<string, ToolMetadata> | null>(null);
  useEffect(() => {
    let live = true;
    grants.listGatewayTools().then(
      (tools) => live && setMetadata(new Map(tools.map((tool) => [tool.name, tool]))),
      () => live && setMetadata(new Map()),
    );
    return () => {
      live = false;
    };
  }, [grants]);
  return metadata;
}

export function withTicks(ticked: ReadonlySet<string>, names: readonly string[], checked: boolean): Set<string> {
  const next = new Set(ticked);
  for (const name of names) {
    if (checked) next.add(name);
    else next.delete(name);
  }
  return next;
}
