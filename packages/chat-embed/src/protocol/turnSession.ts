import type { GatewayConnection } from "@orvia-studio/sdk";
import type { UIMessage } from "ai";
import type { ApprovalDecisionOptions, ChatClient, QuestionBinding } from "../client/chatClient";
import type { ChatThread } from "../client/records";
import { ContinuationClaims, continuationKeys, questionRuleHolds, shouldContinue } from "./continuation";
import { questionBinding, storedAnswer } from "./questionBinding";
import { InterruptedTurnError } from "./directStream";
import { TurnActivity, type ActivityTicket } from "./turnActivity";
import { TurnChat } from "./sdk6/turnChat";
import { FollowedStreamLostError } from "./turnFollower";
import { isTurnBusy, type ContinuationRefusal, type RequestKind } from "./turnRequest";
import { TurnTransport, type TurnTransportOptions } from "./turnTransport";
import { hasUnsettledCalls, stopUnsettledCalls } from "./unsettledCalls";

/** Waits of the live-turn poll after a refusal that names no turn. */
export const LIVE_TURN_POLL_DELAYS_MS: readonly number[] = [500, 1000, 1500, 2000];
/** Waits before reading the stored thread again when a quiet re-read failed. */
export const THREAD_REREAD_DELAYS_MS: readonly number[] = [500, 1000, 2000];
/** Waits between the manual retry's continuation attempts (five sends at most). */
export const MANUAL_RETRY_DELAYS_MS: readonly number[] = [1500, 3000, 6000, 10000];

export interface LastRequest {
  kind: RequestKind | null;
  sent: boolean;
  signedOut: boolean;
  /** The gateway started a turn for this request and its stream was cut off before the turn ended. */
  turnCutOff: boolean;
}

export type HistoryRecovery = { messageId: string | undefined; state: "checking" | "failed" } | null;

export interface TurnSessionOptions
  extends GatewayConnection,
    Pick<TurnTransportOptions, "getModel" | "getSkillName" | "beforeSend" | "getTimeZone" | "peekAttachmentIds"> {
  client: Pick<ChatClient, "getThread" | "resolveApproval" | "answerQuestion" | "stopTurn">;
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

/**
 * What the session knows of the latest request. Replaced whole when a request starts, so nothing
 * learned about one request is read as a fact of the next.
 */
interface RequestRecord {
  kind: RequestKind | null;
  /** The request went out (so the gateway may have it). */
  sent: boolean;
  signedOut: boolean;
  /** What a refused continuation said. */
  refusal: ContinuationRefusal | null;
  /** A continuation was refused because the run had already continued. */
  alreadyDone: boolean;
  /** The gateway started a turn for it and its stream was cut off. */
  cutOff: boolean;
  /** A user turn sent past calls the gateway settles when it starts: the thread is read back when it ends. */
  passedUnsettledCalls: boolean;
}

const requestRecord = (kind: RequestKind | null): RequestRecord => ({
  kind,
  sent: false,
  signedOut: false,
  refusal: null,
  alreadyDone: false,
  cutOff: false,
  passedUnsettledCalls: false,
});

/** The request's connection was lost, not refused or failed by the turn itself. */
const isCutOff = (error: Error) =>
  error instanceof InterruptedTurnError || error instanceof FollowedStreamLostError || error instanceof TypeError;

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
  private request: RequestRecord = requestRecord(null);
  private readonly followedTurns = new Set<string>();
  private readonly activity = new TurnActivity();
  private newMessageTurn: string | null = null;
  private requestCounter = 0;
  private readonly claims = new ContinuationClaims();
  private recovery: HistoryRecovery = null;

  constructor(private readonly options: TurnSessionOptions) {
    this.transport = new TurnTransport({
      ...options,
      events: {
        requestKind: (kind) => this.reportKind(kind),
        sent: () => this.update(() => (this.request.sent = true)),
        signedOut: () => this.update(() => (this.request.signedOut = true)),
        threadCreated: (thread) => options.onThreadCreated?.(thread),
        continuationRefused: (refusal) => (this.request.refusal = refusal),
        continuationAlreadyDone: () => (this.request.alreadyDone = true),
        skillConsumed: () => options.onSkillConsumed?.(),
        attachmentsSent: (ids) => options.onAttachmentsSent?.(ids),
        followedNewMessage: (turnId) => (this.newMessageTurn = turnId),
      },
    });
    this.chat = new TurnChat({
      ...(options.messages ? { messages: options.messages } : {}),
      transport: this.transport,
      // A follow is one request of its own; nothing else may be sent while it holds the view.
      sendAutomaticallyWhen: ({ messages }) => this.activity.state !== "following" && shouldContinue(messages, this.claims),
      onError: (error) => this.requestFailed(error),
      onFinish: ({ isError, isAbort }) => this.requestFinished(isError, isAbort),
    });
  }

  get threadId(): string | null {
    return this.transport.threadId;
  }

  get lastRequest(): LastRequest {
    return {
      kind: this.request.kind,
      sent: this.request.sent,
      signedOut: this.request.signedOut,
      turnCutOff: this.request.cutOff,
    };
  }

  get historyRecovery(): HistoryRecovery {
    return this.recovery;
  }

  mount(): void {
    this.mounted = true;
    if (this.options.liveTurnId) void this.followTurn(this.options.liveTurnId);
    else this.continueOpenedThread();
  }

  unmount(): void {
    this.mounted = false;
    void this.chat.stop();
  }

  /**
   * A thread can be left with a decision or an answer recorded but never continued (the page closed
   * before the continuation went out). Opening it sends that continuation, once per view.
   */
  private continueOpenedThread(): void {
    if (this.threadId === null || !shouldContinue(this.chat.messages, this.claims)) return;
    const counter = this.requestCounter;
    nextTick(() => {
      if (this.mounted && this.requestCounter === counter && this.activity.state !== "following" && !this.isBusy()) {
        void this.chat.sendToLast();
      }
    });
  }

  /**
   * The Stop control: ends the request or followed stream here at once, shows the calls it cut off as
   * stopped, and tells the gateway to stop the turn. A message sent meanwhile waits for that stop;
   * once it is done the stored thread is read back.
   */
  async stop(): Promise<void> {
    const turnId = this.transport.currentTurn?.turnId ?? null;
    const threadId = this.threadId;
    const wasRunning = this.isBusy();
    const sent = this.request.sent;
    await this.chat.stop();
    if (!wasRunning) return;
    const last = this.chat.lastMessage;
    if (last?.role === "assistant" && hasUnsettledCalls(last)) {
      this.chat.messages = [...this.chat.messages.slice(0, -1), stopUnsettledCalls(last)];
    }
    if (threadId === null || (turnId === null && !sent)) return;
    const stopping =
      turnId !== null ? this.options.client.stopTurn(threadId, turnId).then(() => undefined) : this.stopReportedTurn(threadId);
    this.transport.holdSendsUntil(stopping);
    const counter = this.requestCounter;
    try {
      await stopping;
    } catch {
      return;
    }
    if (this.requestCounter === counter) await this.reloadThread();
  }

  /**
   * Stop came after the request went out but before the gateway named its turn: the turn the thread
   * reports running, if any, is that one.
   */
  private async stopReportedTurn(threadId: string): Promise<void> {
    const running = (await this.options.client.getThread(threadId)).liveTurn?.turnId;
    if (running !== undefined) await this.options.client.stopTurn(threadId, running);
  }

  private update(change: () => void): void {
    change();
    this.options.onChange?.();
  }

  private reportKind(kind: RequestKind): void {
    // The new user message is last; an answer before it may hold calls the gateway settles as this
    // turn starts (an older one too, when the read after an earlier turn came too late to apply).
    const passedUnsettledCalls = kind === "text" && this.chat.messages.slice(0, -1).some(hasUnsettledCalls);
    this.update(() => {
      this.request = { ...requestRecord(kind), passedUnsettledCalls };
      this.recovery = null;
      this.requestCounter++;
    });
  }

  private isBusy(): boolean {
    return this.chat.status === "submitted" || this.chat.status === "streaming";
  }

  private claimContinuation(): void {
    this.claims.claim(continuationKeys(this.chat.messages));
  }

  /** Where a follow of `turnId` starts: after the events the last message already holds from it. */
  private resumePoint(turnId: string): number | undefined {
    const progress = this.transport.progress;
    const holdsIt = progress?.turnId === turnId && progress.messageId !== null && progress.messageId === this.chat.lastMessage?.id;
    return holdsIt ? progress.lastEventId : undefined;
  }

  /** Holds the stored thread from now on; what this view knew about turns in flight no longer applies. */
  private applyStoredMessages(messages: UIMessage[]): void {
    this.chat.messages = messages;
    this.transport.progress = null;
  }

  /**
   * Reads the thread back quietly, so the view shows what the gateway stored (calls it settled, a
   * stopped turn as saved). Applied only while nothing newer started and no turn runs.
   */
  async reloadThread(): Promise<void> {
    const counter = this.requestCounter;
    const threadId = this.threadId;
    if (threadId === null) return;
    const stale = () => !this.mounted || this.requestCounter !== counter;
    // A failed read is tried again: the gateway may be on its way back from a restart.
    for (const delay of [0, ...THREAD_REREAD_DELAYS_MS]) {
      await wait(delay);
      if (stale()) return;
      let detail;
      try {
        detail = await this.options.client.getThread(threadId);
      } catch {
        continue;
      }
      if (stale() || this.isBusy() || this.activity.state === "following" || detail.liveTurn) return;
      this.applyStoredMessages(detail.messages);
      return;
    }
  }

  async followTurn(turnId: string): Promise<void> {
    if (!this.mounted || this.isBusy() || this.followedTurns.has(turnId)) return;
    const ticket = this.activity.start("follow");
    if (ticket === null) return;
    this.followedTurns.add(turnId);
    try {
      this.transport.setTurnToFollow(turnId, this.resumePoint(turnId));
      this.reportKind("continuation");
      this.update(() => (this.request.sent = true));
      await this.chat.sendToLast();
      if (this.newMessageTurn === turnId && this.mounted) {
        this.newMessageTurn = null;
        this.transport.setTurnToFollow(turnId);
        await this.chat.resumeStream();
      }
    } finally {
      if (this.activity.holds(ticket)) {
        this.activity.end(ticket);
        this.transport.setTurnToFollow(null);
      }
    }
  }

  private requestFailed(error: Error): void {
    if (this.transport.currentTurn?.turnId != null && isCutOff(error)) this.update(() => (this.request.cutOff = true));
    const refusal = this.request.refusal;
    if (this.activity.state !== "retrying" && this.request.kind === "continuation" && isTurnBusy(refusal)) {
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
    if (!this.request.alreadyDone) this.claims.release();
  }

  private requestFinished(isError: boolean, isAbort: boolean): void {
    const turnFailed = isError && this.transport.currentTurn?.failed === true;
    if (this.request.alreadyDone) {
      this.claims.settle();
      void this.runHistoryRecovery();
    } else {
      if (isError) this.claims.release();
      else this.claims.settle();
      // What the page holds may not be what the gateway kept: calls it settled when this turn started,
      // or, after a turn that failed on the gateway, text it streamed but lost when it stopped. The
      // stored thread is read back (only once no turn runs); an error card stays.
      if (!isAbort && (this.request.passedUnsettledCalls || turnFailed)) nextTick(() => void this.reloadThread());
    }
    this.request.passedUnsettledCalls = false;
  }

  private async pollLiveTurn(): Promise<void> {
    const ticket = this.activity.start("poll");
    if (ticket === null) return;
    try {
      await this.pollFor(ticket);
    } finally {
      this.activity.end(ticket);
    }
  }

  private async pollFor(ticket: ActivityTicket): Promise<void> {
    const counter = this.requestCounter;
    const stale = () => !this.mounted || this.requestCounter !== counter || !this.activity.holds(ticket);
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
      this.claimContinuation();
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
      this.applyStoredMessages(detail.messages);
      this.update(() => (this.recovery = null));
      return detail.liveTurn?.turnId ?? null;
    } catch {
      if (current()) this.update(() => (this.recovery = { messageId, state: "failed" }));
      return null;
    }
  }

  /**
   * The error card's Retry: continue again (following a running turn if refused), or resend a user
   * turn the gateway never started.
   */
  async retryContinuation(): Promise<void> {
    const ticket = this.activity.start("retry");
    if (ticket === null) return;
    let followTurnId: string | null = null;
    try {
      followTurnId = await this.retry();
    } catch {
      // a failed attempt ends the retry; the error card stays
    } finally {
      // The follow takes the view over from the retry, with no moment between them for anything else.
      if (followTurnId !== null) await this.followTurn(followTurnId);
      this.activity.end(ticket);
    }
  }

  /** The retry itself; resolves with the turn to follow next, if any. */
  private async retry(): Promise<string | null> {
    const turnCutOff = this.request.cutOff;
    if (this.request.kind !== "continuation" && !turnCutOff) {
      await this.chat.regenerate();
      return null;
    }
    // A turn whose stream was cut off, or a followed answer lost before its first chunk: what the
    // gateway saved is read back, and a turn still running is followed again from its start.
    if (turnCutOff || this.chat.lastMessage?.role !== "assistant") {
      const liveTurnId = await this.runHistoryRecovery();
      if (liveTurnId !== null) this.followedTurns.delete(liveTurnId);
      return liveTurnId;
    }
    for (let attempt = 0; ; attempt++) {
      const last = this.chat.lastMessage;
      if (!this.mounted || this.request.kind !== "continuation" || this.isBusy() || last?.role !== "assistant") return null;
      this.claimContinuation();
      await this.chat.sendToLast();
      const refusal = this.request.refusal as ContinuationRefusal | null;
      if (!isTurnBusy(refusal)) return null;
      if (refusal.turnId !== undefined && !this.followedTurns.has(refusal.turnId)) {
        this.claims.settle();
        return refusal.turnId;
      }
      const delay = MANUAL_RETRY_DELAYS_MS[attempt];
      if (delay === undefined) return null;
      await wait(delay);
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
