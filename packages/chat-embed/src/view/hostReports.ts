import { getToolName, isToolUIPart, type UIMessage } from "ai";

/** A tool call part of an assistant message, whatever its static or dynamic form. */
export interface ToolCallView {
  toolCallId: string;
  toolName: string;
  input: unknown;
  output: unknown;
  state: string;
  errorText?: string;
}

export function toolCallsOf(message: UIMessage): ToolCallView[] {
  if (message.role !== "assistant") return [];
  return message.parts.filter(isToolUIPart).map((part) => {
    const { output, errorText } = part as { output?: unknown; errorText?: unknown };
    return {
      toolCallId: part.toolCallId,
      toolName: getToolName(part),
      input: part.input,
      output,
      state: part.state,
      ...(typeof errorText === "string" ? { errorText } : {}),
    };
  });
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);

/** A call that finished with a result and no error. */
export function succeeded(call: ToolCallView): boolean {
  if (call.state !== "output-available") return false;
  return !(isRecord(call.output) && call.output["error"] != null);
}

export interface SkillDraftReport {
  toolCallId: string;
  name: string;
  content: string;
}

/** A completed skill draft that creates a new skill (one that replaces another is saved in its card). */
export function skillDraftOf(call: ToolCallView): SkillDraftReport | null {
  if (call.toolName !== "draft_skill" || !succeeded(call)) return null;
  const input = (call.input ?? {}) as Record<string, unknown>;
  const replaces = input["replaces"];
  if (typeof replaces === "string" && replaces !== "") return null;
  const content = input["content"];
  if (typeof content !== "string" || content.trim() === "") return null;
  return { toolCallId: call.toolCallId, name: typeof input["name"] === "string" ? input["name"] : "", content };
}

export interface AgentDraftReport {
  toolCallId: string;
  changed: unknown;
  after: unknown;
}

/** A valid agent draft change: the fields that changed and the values before and after. */
export function agentDraftChangeOf(call: ToolCallView): AgentDraftReport | null {
  if (call.toolName !== "update_agent_draft" || !succeeded(call) || !isRecord(call.output)) return null;
  const { changed, before, after } = call.output;
  if (!Array.isArray(changed) || !changed.every((field) => typeof field === "string")) return null;
  if (!isRecord(before) || !isRecord(after)) return null;
  return { toolCallId: call.toolCallId, changed, after };
}

export interface HostReportHandlers {
  subjectTools?: readonly string[];
  onSubjectChanged?: () => void;
  onSkillDraft?: (draft: SkillDraftReport) => void;
  onAgentDraftChanged?: (change: AgentDraftReport) => void;
}

/**
 * Tells the host about finished calls it asked to hear of, once per tool call id. Messages are
 * scanned only when their object changed, so a long thread costs nothing per streamed chunk.
 */
export function createHostReporter(initialMessages: readonly UIMessage[]) {
  const scanned = new WeakSet<UIMessage>();
  const seenSubject = new Set<string>();
  const seenSkill = new Set<string>();
  const seenAgent = new Set<string>();
  // Calls that were already done before this view opened are history, not news.
  for (const message of initialMessages) {
    for (const call of toolCallsOf(message)) {
      seenSubject.add(call.toolCallId);
      seenAgent.add(call.toolCallId);
    }
  }
  return (messages: readonly UIMessage[], handlers: HostReportHandlers) => {
    let subjectChanged = false;
    for (const message of messages) {
      if (scanned.has(message)) continue;
      scanned.add(message);
      for (const call of toolCallsOf(message)) {
        if (handlers.subjectTools?.includes(call.toolName) && succeeded(call) && !seenSubject.has(call.toolCallId)) {
          seenSubject.add(call.toolCallId);
          subjectChanged = true;
        }
        const draft = skillDraftOf(call);
        if (draft && !seenSkill.has(draft.toolCallId)) {
          seenSkill.add(draft.toolCallId);
          handlers.onSkillDraft?.(draft);
        }
        const change = agentDraftChangeOf(call);
        if (change && !seenAgent.has(change.toolCallId)) {
          seenAgent.add(change.toolCallId);
          handlers.onAgentDraftChanged?.(change);
        }
      }
    }
    if (subjectChanged) handlers.onSubjectChanged?.();
  };
}
