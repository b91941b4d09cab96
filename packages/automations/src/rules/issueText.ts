import type { FlowIssue } from "../client/errors";

// A message naming an id or an internal place (nodes.3, edges.0) means nothing to the reader.
const INTERNAL_REFERENCE = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}|\b(?:nodes|edges)\.\d+/i;

export function issueMessage(message: string): string {
  return INTERNAL_REFERENCE.test(message) ? "Review this automation setting." : message;
}

/** "<agent name or 'Automation'>: <message>" for an issue's button. */
export function issueLabel(issue: FlowIssue, stepName: (nodeId: string) => string | null): string {
  const name = issue.nodeId === undefined ? null : stepName(issue.nodeId);
  return `${name ?? "Automation"}: ${issueMessage(issue.message)}`;
}
