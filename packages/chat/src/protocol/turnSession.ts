import type { UIMessage } from "ai";
import type { ApprovalDecisionOptions, ChatClient, QuestionBinding } from "../client/chatClient";
import type { ChatConnection } from "../client/chatRequest";
import type { ChatThread } from "../client/records";
import { answeredQuestionKeys, QuestionClaims, questionRuleHolds, shouldContinue } from "./continuation";
import { questionBinding, storedAnswer } from "./questionBinding";
import { TurnChat } from "./turnChat";
import { isTurnBusy, type ContinuationRefusal, type RequestKind } from "./turnRequest";
import { TurnTransport, type TurnTransportOptions } from "./turnTransport";

/** Waits of the live-turn poll after a refusal that names no turn. */
export const LIVE_TURN_POLL_DELAYS_MS: readonly number[] = [500, 1000, 1500, 2000];
/** Waits between the manual retry's continuation attempts (five sends at most). */
export const MANUAL_RETRY_DELAYS_MS: readonly number[] = [1500, 3000, 6000, 10000];

export interface LastRequest {
  kind: RequestKind | null;
  sent: boolean;
  signedOut: boolean;
}

export type HistoryRecovery = { messageId: string | undefined; state: "checking" | "failed" } | null;

export interface TurnSessionOptions
  extends ChatConnection,
    Pick<TurnTransportOptions, "getModel" | "getSkillName" | "beforeSend" | "getTimeZone" | "peekAttachmentIds"> {
  client: Pick<ChatClient, "getThread" | "resolveApproval" | "answerQuestion">;
  threadId: string | null;
  messages?: UIMessage[];
  /** The running turn the thread read reported; followed right after mounting. */
  liveTurnId?: string | null;
  createThread: () => Promise<ChatThread>;
  onThreadCreated?: (thread: ChatThread) => void;
  onSkillConsumed?: () => void;
  onAttachmentsSent?: (attachmentIds: readonly string[]) => void;
  /** Told whenever the last request or the history recovery state changes. */
  onChange?: () => void;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const nextTick = (run: () => void) => setTimeout(run, 0);

/**
 * Everything one mounted chat view runs around the AI SDK chat: follows of running turns, automatic
 * and manual continuations, the live-turn poll and history recovery. Dropped on unmount.
 */
export class TurnSession {
  readonly chat: TurnChat;
  readonly transport: TurnTransport;

  private mounted = false;
  private kind: RequestKind | null = null;
  private sent = false;
  private signedOut = false;
  private refusal: ContinuationRefusal | null = null;
  private continuationAlreadyDone = false;
  private readonly followedTurns = new Set<string>();
  private followToken: object | null = null;
  private newMessageTurn: string | null = null;
  private manualRetry = false;
  private requestCounter = 0;
  private readonly claims = new QuestionClaims();
  private recovery: HistoryRecovery = null;

  constructor(private readonly options: TurnSessionOptions) {
    this.transport = new TurnTransport({
      ...options,
      events: {
        requestKind: (kind) => this.reportKind(kind),
        sent: () => this.update(() => (this.sent = true)),
        signedOut: () => this.update(() => (this.signedOut = true)),
        threadCreated: (thread) => options.onThreadCreated?.(thread),
        continuationRefused: (refusal) => (this.refusal = refusal),
        continuationAlreadyDone: () => (this.continuationAlreadyDone = true),
        skillConsumed: () => options.onSkillConsumed?.(),
        attachmentsSent: (ids) => options.onAttachmentsSent?.(ids),
        followedNewMessage: (turnId) => (this.newMessageTurn = turnId),
      },
    });
    this.chat = new TurnChat({
      ...(options.messages ? { messages: options.messages } : {}),
      transport: this.transport,
      // A follow is one request of its own; nothing else may be sent while it holds the view.
      sendAutomaticallyWhen: ({ messages }) => this.followToken === null && shouldContinue(messages, this.claims),
      onError: () => this.requestFailed(),
      onFinish: ({ isError }) => this.requestFinished(isError),
    });
  }

  get threadId(): string | null {
    return this.transport.threadId;
  }

  get lastRequest(): LastRequest {
    return { kind: this.kind, sent: this.sent, signedOut: this.signedOut };
  }

  get historyRecovery(): HistoryRecovery {
    return this.recovery;
  }

  mount(): void {
    this.mounted = true;
    if (this.options.liveTurnId) void this.followTurn(this.options.liveTurnId);
  }

  unmount(): void {
    this.mounted = false;
    void this.chat.stop();
  }

  /** The Stop control: ends the request or followed stream here; the gateway is not told. */
  stop(): Promise<void> {
    return this.chat.stop();
  }

  private update(change: () => void): void {
    change();
    this.options.onChange?.();
  }

  private reportKind(kind: RequestKind): void {
    this.update(() => {
      this.kind = kind;
      this.sent = false;
      this.signedOut = false;
      this.continuationAlreadyDone = false;
      this.refusal = null;
      this.recovery = null;
      this.requestCounter++;
    });
  }

  private isBusy(): boolean {
    return this.chat.status === "submitted" || this.chat.status === "streaming";
  }

  private claimAnsweredQuestions(): void {
    this.claims.claim(answeredQuestionKeys(this.chat.messages));
  }

  async followTurn(turnId: string): Promise<void> {
    if (!this.mounted || this.followToken || this.isBusy() || this.followedTurns.has(turnId)) return;
    this.followedTurns.add(turnId);
    const token = {};
    this.followToken = token;
    try {
      this.transport.setTurnToFollow(turnId);
      this.reportKind("continuation");
      this.update(() => (this.sent = true));
      await this.chat.sendMessage();
      if (this.newMessageTurn === turnId && this.mounted) {
        this.newMessageTurn = null;
        this.transport.setTurnToFollow(turnId);
        await this.chat.resumeStream();
      }
    } finally {
      if (this.followToken === token) {
        this.followToken = null;
        this.transport.setTurnToFollow(null);
      }
    }
  }

  private requestFailed(): void {
    const refusal = this.refusal;
    if (!this.manualRetry && this.kind === "continuation" && isTurnBusy(refusal)) {
      if (refusal.turnId !== undefined && !this.followedTurns.has(refusal.turnId)) {
        const turnId = refusal.turnId;
        this.claims.settle();
        nextTick(() => void this.followTurn(turnId));
        return;
      }
      if (refusal.turnId === undefined && refusal.code === "worker_claim_live") {
        nextTick(() => void this.pollLiveTurn());
      }
    }
    if (!this.continuationAlreadyDone) this.claims.release();
  }

  private requestFinished(isError: boolean): void {
    if (this.continuationAlreadyDone) {
      this.claims.settle();
      void this.runHistoryRecovery();
    } else if (isError) {
      this.claims.release();
    } else {
      this.claims.settle();
    }
  }

  private async pollLiveTurn(): Promise<void> {
    const counter = this.requestCounter;
    const stale = () => !this.mounted || this.requestCounter !== counter || this.manualRetry;
    for (const delay of LIVE_TURN_POLL_DELAYS_MS) {
      await wait(delay);
      if (stale() || this.threadId === null) return;
      let detail;
      try {
        detail = await this.options.client.getThread(this.threadId);
      } catch {
        continue;
      }
      if (stale() || !("liveTurn" in detail)) return;
      const turnId = detail.liveTurn?.turnId;
      if (turnId === undefined) continue;
      if (this.followedTurns.has(turnId)) return;
      this.claimAnsweredQuestions();
      this.claims.settle();
      await this.followTurn(turnId);
      return;
    }
  }

  /**
   * Re-reads the thread when the client cannot trust what it holds; also the "Refresh reply" action.
   * Resolves with the turn the read reports running, when the read was applied.
   */
  async runHistoryRecovery(): Promise<string | null> {
    const counter = this.requestCounter;
    const messageId = this.chat.lastMessage?.id;
    const threadId = this.threadId;
    this.update(() => (this.recovery = { messageId, state: "checking" }));
    const current = () => this.mounted && this.requestCounter === counter;
    try {
      if (threadId === null) throw new Error("no thread");
      const detail = await this.options.client.getThread(threadId);
      if (!current()) return null;
      this.chat.clearError();
      this.chat.messages = detail.messages;
      this.update(() => (this.recovery = null));
      return detail.liveTurn?.turnId ?? null;
    } catch {
      if (current()) this.update(() => (this.recovery = { messageId, state: "failed" }));
      return null;
    }
  }

  /** The error card's Retry: continue again (following a running turn if refused), or resend a user turn. */
  async retryContinuation(): Promise<void> {
    if (this.kind !== "continuation") {
      await this.chat.regenerate();
      return;
    }
    if (this.manualRetry || this.followToken) return;
    // A followed answer that was lost before its first chunk left no assistant message to continue:
    // what the gateway saved is read back, and a turn still running is followed again from its start.
    if (this.chat.lastMessage?.role !== "assistant") {
      const liveTurnId = await this.runHistoryRecovery();
      if (liveTurnId !== null) {
        this.followedTurns.delete(liveTurnId);
        await this.followTurn(liveTurnId);
      }
      return;
    }
    this.manualRetry = true;
    let followTurnId: string | null = null;
    try {
      for (let attempt = 0; ; attempt++) {
        const last = this.chat.lastMessage;
        if (!this.mounted || this.kind !== "continuation" || this.isBusy() || last?.role !== "assistant") return;
        this.claimAnsweredQuestions();
        await this.chat.sendMessage();
        const refusal = this.refusal as ContinuationRefusal | null;
        if (!isTurnBusy(refusal)) return;
        if (refusal.turnId !== undefined && !this.followedTurns.has(refusal.turnId)) {
          this.claims.settle();
          followTurnId = refusal.turnId;
          return;
        }
        const delay = MANUAL_RETRY_DELAYS_MS[attempt];
        if (delay === undefined) return;
        await wait(delay);
      }
    } catch {
      // a failed attempt ends the retry; the error card stays
    } finally {
      this.manualRetry = false;
      if (followTurnId !== null) await this.followTurn(followTurnId);
    }
  }

  resolveApproval(
    approvalId: string,
    approved: boolean,
    reason?: string,
    acknowledgedReason?: string,
    options: ApprovalDecisionOptions = {},
  ): Promise<void> {
    if (this.threadId === null) return Promise.reject(new Error("no thread"));
    return this.options.client.resolveApproval(this.threadId, approvalId, approved, reason, acknowledgedReason, {
      shouldContinue: () => this.mounted,
      ...options,
    });
  }

  /** What an answer to this question must carry; null when the question is no longer the one waiting. */
  async loadQuestionBinding(messageId: string, toolCallId: string, args: unknown): Promise<QuestionBinding | null> {
    const threadId = this.threadId;
    if (threadId === null) return null;
    return questionBinding(await this.options.client.getThread(threadId), threadId, messageId, toolCallId, args);
  }

  /**
   * The answer already stored for a question (after "already answered"); `fresh` when recording it
   * locally should still start the continuation.
   */
  async readStoredAnswer(
    messageId: string | undefined,
    toolCallId: string,
    args: unknown,
  ): Promise<{ answer: unknown; fresh: boolean } | null> {
    if (this.threadId === null) return null;
    const detail = await this.options.client.getThread(this.threadId);
    const stored = storedAnswer(detail, messageId, toolCallId, args);
    if (!stored) return null;
    const fresh =
      stored.isLastMessage &&
      questionRuleHolds(detail.messages) &&
      !this.claims.has(stored.messageId + ":" + toolCallId);
    return { answer: stored.answer, fresh };
  }

  answerQuestion(toolCallId: string, answer: unknown, binding?: QuestionBinding) {
    if (this.threadId === null) return Promise.reject(new Error("no thread"));
    return this.options.client.answerQuestion(this.threadId, toolCallId, answer, binding);
  }
}
