export { checkChunk, FINISH_REASONS, TURN_STATUS_CHUNK, type ChunkType, type StreamChunk } from "./chunkSchema";
export { ContinuationClaims, continuationKeys, QUESTION_TOOL, questionRuleHolds, shouldContinue } from "./continuation";
export { InterruptedTurnError } from "./directStream";
export { canonicalJson, questionBinding, storedAnswer, type StoredAnswer } from "./questionBinding";
export { runErrorText, type RunErrorText } from "./runErrorCard";
export { MAX_UNFRAMED_CHARS, OversizedFrameError } from "./sseFrames";
export { TurnChat } from "./sdk6/turnChat";
export { FOLLOW_RECONNECT_DELAYS_MS, FollowedStreamLostError, followTurn, type TurnFollowOptions } from "./turnFollower";
export { provisionalTitle, type ContinuationRefusal, type RequestKind } from "./turnRequest";
export {
  LIVE_TURN_POLL_DELAYS_MS,
  MANUAL_RETRY_DELAYS_MS,
  TurnSession,
  type HistoryRecovery,
  type LastRequest,
  type TurnSessionOptions,
} from "./turnSession";
export { FollowUnavailableError, TurnTransport, type TurnTransportEvents, type TurnTransportOptions } from "./turnTransport";
