import { gatewayRefusal, pathSegment, readJsonOrNull, sendGatewayRequest, type GatewayConnection } from "@orvia-studio/sdk";
import type { ChatTransport, UIMessage, UIMessageChunk } from "ai";
import { chatErrorText } from "../client/errors";
import type { ChatThread } from "../client/records";
import type { StreamChunk } from "./chunkSchema";
import { InterruptedTurnError, readDirectStream } from "./directStream";
import { PartReferences } from "./partReferences";
import { toSdkStream } from "./sdk6/sdkChunks";
import { FOLLOW_RECONNECT_DELAYS_MS, followTurn, waitUnlessAborted } from "./turnFollower";
import { turnProgress, type TurnProgress } from "./turnProgress";
import {
  browserTimeZone,
  continuationBody,
  isAlreadyDone,
  provisionalTitle,
  readRefusal,
  requestKindFor,
  userText,
  userTurnBody,
  type ContinuationRefusal,
  type RequestKind,
} from "./turnRequest";

export interface TurnTransportEvents {
  requestKind(kind: RequestKind): void;
  sent(): void;
  signedOut(): void;
  threadCreated(thread: ChatThread): void;
  continuationRefused(refusal: ContinuationRefusal): void;
  continuationAlreadyDone(): void;
  skillConsumed(): void;
  attachmentsSent(attachmentIds: readonly string[]): void;
  followedNewMessage(turnId: string): void;
}

export interface TurnTransportOptions extends GatewayConnection {
  threadId: string | null;
  createThread: () => Promise<ChatThread>;
  getModel?: () => string | null | undefined;
  getSkillName?: () => string | null | undefined;
  /** Awaited before a user turn is sent. */
  beforeSend?: () => void | Promise<void>;
  getTimeZone?: () => string | null | undefined;
  /** The uploaded attachments waiting in the outbox; they leave it only once a send succeeded. */
  peekAttachmentIds?: () => readonly string[];
  events: TurnTransportEvents;
}

/** Names the turn a posted message started; its first status chunk names it too. */
export const TURN_ID_HEADER = "X-Orvia-Turn-Id";

export class FollowUnavailableError extends Error {
  constructor() {
    super("the running turn could not be followed");
    this.name = "FollowUnavailableError";
  }
}

const emptyStream = () =>
  new ReadableStream<UIMessageChunk>({
    start(controller) {
      controller.close();
    },
  });

/** A stream that yields `first` and then the rest of `reader`, without copying. */
function rejoin(first: StreamChunk, reader: ReadableStreamDefaultReader<StreamChunk>): ReadableStream<StreamChunk> {
  let head: StreamChunk | undefined = first;
  return new ReadableStream<StreamChunk>({
    async pull(controller) {
      if (head) {
        controller.enqueue(head);
        head = undefined;
        return;
      }
      const { done, value } = await reader.read();
      if (done) controller.close();
      else controller.enqueue(value);
    },
    cancel(reason) {
      return reader.cancel(reason);
    },
  });
}

/** The send path of one mounted chat view: posts turns, or follows a running turn when one is set. */
export class TurnTransport implements ChatTransport<UIMessage> {
  threadId: string | null;
  /**
   * The latest gateway turn this view read events of, kept after its request ended so that a retry can
   * resume after them; cleared when the stored thread replaces the messages.
   */
  progress: TurnProgress | null = null;
  /** The turn of the request in flight or just ended; null until the gateway names one. */
  currentTurn: TurnProgress | null = null;
  private turnToFollow: { turnId: string; after: number | undefined } | null = null;
  private sendsWaitFor: Promise<unknown> | null = null;

  constructor(private readonly options: TurnTransportOptions) {
    this.threadId = options.threadId;
  }

  /** One-shot: the next send or resume follows this turn (after event `after`) instead of posting. */
  setTurnToFollow(turnId: string | null, after?: number): void {
    this.turnToFollow = turnId === null ? null : { turnId, after };
  }

  /** Posts wait until `work` has settled (a stop the gateway has not confirmed yet). */
  holdSendsUntil(work: Promise<unknown>): void {
    const held: Promise<unknown> = work.catch(() => undefined).finally(() => {
      if (this.sendsWaitFor === held) this.sendsWaitFor = null;
    });
    this.sendsWaitFor = held;
  }

  private takeTurnToFollow(): { turnId: string; after: number | undefined } | null {
    const turn = this.threadId === null ? null : this.turnToFollow;
    if (turn !== null) this.turnToFollow = null;
    return turn;
  }

  private follow(turnId: string, signal: AbortSignal | undefined, progress: TurnProgress) {
    return followTurn({
      connection: this.options,
      threadId: this.threadId!,
      turnId,
      progress,
      ...(signal ? { signal } : {}),
    });
  }

  private startTurn(turnId: string | null, after?: number): TurnProgress {
    const progress = turnProgress(turnId, after);
    this.currentTurn = progress;
    this.progress = progress;
    return progress;
  }

  sendMessages: ChatTransport<UIMessage>["sendMessages"] = async ({ messages, messageId, abortSignal }) => {
    this.currentTurn = null;
    const turn = this.takeTurnToFollow();
    if (turn !== null) return this.sendByFollowing(turn.turnId, turn.after, messages, messageId, abortSignal);
    return this.post(messages, abortSignal);
  };

  reconnectToStream: ChatTransport<UIMessage>["reconnectToStream"] = async ({ abortSignal }) => {
    this.currentTurn = null;
    const turn = this.takeTurnToFollow();
    if (turn === null) return null;
    const progress = this.startTurn(turn.turnId, turn.after);
    const chunks = await this.follow(turn.turnId, abortSignal, progress);
    return chunks ? toSdkStream(chunks, { references: new PartReferences(undefined, true), signal: abortSignal }) : null;
  };

  private async sendByFollowing(
    turnId: string,
    after: number | undefined,
    messages: UIMessage[],
    messageId: string | undefined,
    signal: AbortSignal | undefined,
  ): Promise<ReadableStream<UIMessageChunk>> {
    const progress = this.startTurn(turnId, after);
    const chunks = await this.follow(turnId, signal, progress);
    if (!chunks) throw new FollowUnavailableError();
    const last = messages[messages.length - 1];
    const target = messages.find((message) => message.id === messageId) ?? last;
    const base = target?.role === "assistant" ? target : undefined;
    const references = new PartReferences(base, false);
    if (last?.role !== "assistant") return toSdkStream(chunks, { references, signal });
    const reader = chunks.getReader();
    const first = await reader.read();
    if (first.done) return emptyStream();
    if (first.value.type === "start" && first.value.messageId !== undefined && first.value.messageId !== last.id) {
      void reader.cancel().catch(() => {});
      this.options.events.followedNewMessage(turnId);
      return emptyStream();
    }
    return toSdkStream(rejoin(first.value, reader), { references, signal });
  }

  private async post(messages: UIMessage[], signal: AbortSignal | undefined): Promise<ReadableStream<UIMessageChunk>> {
    const { events } = this.options;
    const kind = requestKindFor(messages);
    events.requestKind(kind);
    if (kind === "text") await this.options.beforeSend?.();
    if (this.sendsWaitFor) await this.sendsWaitFor;
    const text = kind === "text" ? userText(messages[messages.length - 1]) : "";

    if (this.threadId === null) {
      const thread = await this.options.createThread();
      this.threadId = thread.id;
      const title = provisionalTitle(text);
      events.threadCreated(title === undefined ? thread : { ...thread, title });
    }

    const timeZone = (this.options.getTimeZone ?? browserTimeZone)();
    const skillName = kind === "text" ? this.options.getSkillName?.() : undefined;
    const attachmentIds = kind === "text" ? [...(this.options.peekAttachmentIds?.() ?? [])] : [];
    const body =
      kind === "text"
        ? userTurnBody(text, { model: this.options.getModel?.(), skillName, attachmentIds, timeZone })
        : continuationBody(timeZone);

    const path = "/chat/threads/" + pathSegment(this.threadId) + "/messages";
    events.sent();
    const response = await sendGatewayRequest(this.options, { method: "POST", path, json: body, signal });
    if (response.status === 401) events.signedOut();

    if (kind === "continuation" && !response.ok) {
      const refusal = readRefusal(response.status, await readJsonOrNull(response.clone()));
      events.continuationRefused(refusal);
      if (isAlreadyDone(refusal)) events.continuationAlreadyDone();
    }
    if (kind === "text" && response.ok) {
      if (skillName) events.skillConsumed();
      if (attachmentIds.length > 0) events.attachmentsSent(attachmentIds);
    }
    if (!response.ok) throw await gatewayRefusal(response, chatErrorText);
    if (!response.body) throw new Error("the turn answer had no body");
    const progress = this.startTurn(response.headers.get(TURN_ID_HEADER) || null);
    return toSdkStream(this.resumeWhenCut(readDirectStream(response.body, progress), progress, signal), { signal });
  }

  /**
   * The direct answer, and when its connection is cut before the turn ended, the rest of the same
   * turn followed from the last event read, into the same message.
   */
  private resumeWhenCut(
    direct: ReadableStream<StreamChunk>,
    progress: TurnProgress,
    signal: AbortSignal | undefined,
  ): ReadableStream<StreamChunk> {
    let reader = direct.getReader();
    let resumed = false;
    // A cut-off answer often means the gateway itself went away (a restart): its turn can be followed
    // once it is back, so a refused first connection is tried again within the follower's own waits.
    const follow = async (turnId: string) => {
      for (const delay of [0, ...FOLLOW_RECONNECT_DELAYS_MS]) {
        await waitUnlessAborted(delay, signal);
        if (signal?.aborted) return null;
        const followed = await this.follow(turnId, signal, progress);
        if (followed) return followed;
      }
      return null;
    };
    return new ReadableStream<StreamChunk>(
      {
        async pull(controller) {
          for (;;) {
            let read: ReadableStreamReadResult<StreamChunk>;
            try {
              read = await reader.read();
            } catch (error) {
              const turnId = progress.turnId;
              const resumable = !resumed && error instanceof InterruptedTurnError && turnId !== null && !signal?.aborted;
              const followed = resumable ? await follow(turnId) : null;
              if (!followed) {
                controller.error(error);
                return;
              }
              resumed = true;
              reader = followed.getReader();
              continue;
            }
            if (read.done) controller.close();
            else controller.enqueue(read.value);
            return;
          }
        },
        cancel(reason) {
          return reader.cancel(reason);
        },
      },
      { highWaterMark: 0 },
    );
  }
}
