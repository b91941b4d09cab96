import { getToolName, isToolUIPart, type UIMessage } from "ai";

export type MessagePart = UIMessage["parts"][number];
export type ToolPart = Extract<MessagePart, { toolCallId: string }>;

/** What our protocol layer may add to an approval beyond the SDK's fields. */
export interface ToolApproval {
  id?: string;
  approved?: boolean;
  reason?: string;
  isAutomatic?: boolean;
  resolution?: string;
  interactionId?: string;
}

/** Tools with widgets of their own: they stand outside run groups. */
export const WIDGET_TOOLS: ReadonlySet<string> = new Set([
  "draft_skill",
  "documents_create",
  "documents_link",
  "update_agent_draft",
  "ask_user",
  "check_agent_ready",
  "propose_project_memory",
  "propose_personal_memory",
  "ask_human",
]);

export const isToolPart = (part: MessagePart): part is ToolPart => isToolUIPart(part);

export const toolName = (part: ToolPart): string => getToolName(part);

export const isWidgetToolPart = (part: MessagePart): boolean => isToolPart(part) && WIDGET_TOOLS.has(toolName(part));

export const isModelDataPart = (part: MessagePart): boolean => part.type === "data-model";

export const isSourcePart = (part: MessagePart): boolean =>
  part.type === "source-url" || part.type === "source-document";

export function approvalOf(part: ToolPart): ToolApproval | undefined {
  const approval: unknown = (part as { approval?: unknown }).approval;
  return typeof approval === "object" && approval !== null ? (approval as ToolApproval) : undefined;
}

export const hasResult = (part: ToolPart): boolean =>
  part.state === "output-available" || part.state === "output-error" || part.state === "output-denied";

/** The argument text as it streamed in; for a settled call, the arguments as JSON. */
export function argumentText(part: ToolPart): string {
  const raw: unknown = (part as { rawInput?: unknown }).rawInput;
  if (typeof raw === "string") return raw;
  if (part.input === undefined) return "";
  return typeof part.input === "string" ? part.input : (JSON.stringify(part.input) ?? "");
}

export function argumentObject(part: ToolPart): Record<string, unknown> {
  const input: unknown = part.input;
  return typeof input === "object" && input !== null && !Array.isArray(input) ? (input as Record<string, unknown>) : {};
}
