import { isToolUIPart, type UIMessage } from "ai";
import type { StreamChunk } from "./chunkSchema";
import { lastIndexWhere } from "./lastIndexWhere";

interface ToolEntry {
  toolCallId: string;
  approvalId?: string;
}

/**
 * Tracks which text, reasoning and tool parts a followed stream may name, as the SDK's assembler
 * sees them, so that a chunk naming an unknown part can be dropped before it would fail the turn.
 */
export class PartReferences {
  private openText = new Set<string>();
  private openReasoning = new Set<string>();
  private streamingInputs = new Set<string>();
  private steps: ToolEntry[][] = [[]];
  private messageId: string | undefined;

  /**
   * @param base the message the assembly starts from
   * @param resetOnNewMessageId whether a "start" naming another message starts over (the resume path)
   */
  constructor(
    base: UIMessage | undefined,
    private readonly resetOnNewMessageId: boolean,
  ) {
    if (!base) return;
    this.messageId = base.id;
    for (const part of base.parts) {
      if (part.type === "step-start") {
        this.steps.push([]);
        this.streamingInputs.clear();
      } else if (isToolUIPart(part)) {
        const approvalId = (part.approval as { id?: string } | undefined)?.id;
        this.currentStep().push(approvalId === undefined ? { toolCallId: part.toolCallId } : { toolCallId: part.toolCallId, approvalId });
        if (part.state === "input-streaming") this.streamingInputs.add(part.toolCallId);
      }
    }
  }

  private currentStep(): ToolEntry[] {
    return this.steps[this.steps.length - 1]!;
  }

  private findTool(toolCallId: string): ToolEntry | undefined {
    for (let step = this.steps.length - 1; step >= 0; step--) {
      const entries = this.steps[step]!;
      const entry = entries[lastIndexWhere(entries, (candidate) => candidate.toolCallId === toolCallId)];
      if (entry) return entry;
    }
    return undefined;
  }

  private ensureTool(toolCallId: string): void {
    if (!this.currentStep().some((entry) => entry.toolCallId === toolCallId)) this.currentStep().push({ toolCallId });
  }

  /** False when the chunk names a part the assembly does not hold; otherwise records its effect. */
  admit(chunk: StreamChunk): boolean {
    switch (chunk.type) {
      case "start":
        if (this.resetOnNewMessageId && chunk.messageId !== undefined && chunk.messageId !== this.messageId) {
          this.openText.clear();
          this.openReasoning.clear();
          this.streamingInputs.clear();
          this.steps = [[]];
        }
        this.messageId = chunk.messageId ?? this.messageId;
        return true;
      case "text-start":
        this.openText.add(chunk.id);
        return true;
      case "text-delta":
        return this.openText.has(chunk.id);
      case "text-end":
        return this.openText.delete(chunk.id);
      case "reasoning-start":
        this.openReasoning.add(chunk.id);
        return true;
      case "reasoning-delta":
        return this.openReasoning.has(chunk.id);
      case "reasoning-end":
        return this.openReasoning.delete(chunk.id);
      case "finish-step":
        this.openText.clear();
        this.openReasoning.clear();
        return true;
      case "start-step":
        this.steps.push([]);
        return true;
      case "reset-step":
        this.steps[this.steps.length - 1] = [];
        return true;
      case "tool-input-start":
        this.streamingInputs.add(chunk.toolCallId);
        this.ensureTool(chunk.toolCallId);
        return true;
      case "tool-input-delta":
        return this.streamingInputs.has(chunk.toolCallId);
      case "tool-input-available":
      case "tool-input-error":
        this.ensureTool(chunk.toolCallId);
        return true;
      case "tool-approval-request": {
        const entry = this.findTool(chunk.toolCallId);
        if (entry) entry.approvalId = chunk.approvalId;
        return entry !== undefined;
      }
      case "tool-approval-response":
        return this.steps.some((step) => step.some((entry) => entry.approvalId === chunk.approvalId));
      case "tool-output-available":
      case "tool-output-error":
      case "tool-output-denied":
        return this.findTool(chunk.toolCallId) !== undefined;
      default:
        return true;
    }
  }
}
