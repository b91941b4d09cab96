/** The authoring features a gateway may announce at `/chat/authoring-capabilities`. */
export const AUTHORING_FLAGS = [
  "agentToolScopeV1",
  "agentPlansV1",
  "agentRevisionsV1",
  "draftRunV1",
  "draftRunRestoreV1",
  "flowAuthoringV1",
  "flowManualRunsV1",
  "flowSchedulesV1",
  "flowActionsV1",
  "flowBranchesV1",
  "flowReviewV1",
  "flowConversationV1",
] as const;

export type AuthoringFlag = (typeof AUTHORING_FLAGS)[number];
export type AuthoringCapabilities = Record<AuthoringFlag, boolean>;

// Only schema version 1 objects are understood; each flag is on only for a literal true.
export function readAuthoringCapabilities(body: unknown): AuthoringCapabilities | null {
  if (typeof body !== "object" || body === null || Array.isArray(body)) return null;
  const record = body as Record<string, unknown>;
  if (record.schemaVersion !== 1) return null;
  return Object.fromEntries(AUTHORING_FLAGS.map((flag) => [flag, record[flag] === true])) as AuthoringCapabilities;
}
