export { getRuntimeConfig, isDesktopRuntime, type RuntimeConfig } from "./runtimeConfig";
export {
  cookieTokenStorage,
  localStorageTokenStorage,
  selectTokenStorage,
  TOKEN_KEY,
  type TokenStorage,
} from "./tokenStorage";
export {
  completeLoginReturn,
  completePageLoginReturn,
  createAuthClient,
  loginReturnUrl,
  type AuthClient,
  type AuthClientOptions,
  type CompleteLoginReturnOptions,
} from "./auth";
export type { FetchLike } from "./fetchLike";
export { pageFetch, selectGatewayFetch } from "./gatewayFetch";
export { GatewayAuthError, GatewayRequestError, LlmUnavailableError } from "./errors";
export { gatewayUrl, sendGatewayRequest, type GatewayConnection, type GatewayRequest } from "./gatewayRequest";
export {
  ensureGatewayOk,
  gatewayRefusal,
  readGatewayJson,
  readJsonOrNull,
  type RefusalFallback,
} from "./gatewayResponse";
export { pathSegment } from "./pathSegment";
export { currentSessionId, SESSION_ID_KEY } from "./sessionId";
export type { Announcement, AnnouncementStatus } from "./announcement";
export type { EngagementReport, EngagementTrophy } from "./engagement";
export {
  ACTION_NAME_PATTERN,
  createGatewayClient,
  MAX_PEOPLE_LIMIT,
  MAX_RESOLVE_OIDS,
  type GatewayClient,
  type GatewayClientOptions,
  type PeopleSearchOptions,
} from "./gatewayClient";
export {
  createLlmClient,
  type CompletionRequest,
  type CompletionResponse,
  type LlmClient,
  type LlmClientOptions,
  type LlmMessage,
} from "./llmClient";
export {
  APP_DATA_NAME_PATTERN,
  createStorageClient,
  type StorageClient,
  type StorageClientOptions,
  type StorageListOptions,
  type StoragePutOptions,
} from "./appDataClient";
export {
  AUTHORING_FLAGS,
  readAuthoringCapabilities,
  type AuthoringCapabilities,
  type AuthoringFlag,
} from "./authoringCapabilities";
