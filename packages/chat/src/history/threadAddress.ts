const THREAD_PREFIX = "/c/";

/** The thread id named by a "/c/<id>" path, or null when the path names no thread. */
export function parseThreadPath(pathname: string): string | null {
  if (!pathname.startsWith(THREAD_PREFIX)) return null;
  const segment = pathname.slice(THREAD_PREFIX.length).replace(/\/+$/, "");
  if (segment === "" || segment.includes("/")) return null;
  let id: string;
  try {
    id = decodeURIComponent(segment);
  } catch {
    return null;
  }
  // An encoded separator would let the id reach past its own path segment elsewhere.
  return /[/\\?#]/.test(id) ? null : id;
}

export function threadPath(threadId: string): string {
  return THREAD_PREFIX + encodeURIComponent(threadId);
}

export interface AgentRunQuery {
  agentId: string;
  runId: string;
  name?: string;
}

/** `from=agent-run&agent=<id>&run=<id>[&name=<run name>]`: the chat was opened from an agent run. */
export function parseAgentRunQuery(search: string): AgentRunQuery | null {
  const params = new URLSearchParams(search);
  const agentId = params.get("agent");
  const runId = params.get("run");
  if (params.get("from") !== "agent-run" || !agentId || !runId) return null;
  const name = params.get("name");
  return name ? { agentId, runId, name } : { agentId, runId };
}
