import type { AuthClient } from "./auth";
import { GatewayAuthError, LlmUnavailableError } from "./errors";
import type { FetchLike } from "./fetchLike";
import { defaultGatewayFetch } from "./gatewayFetch";
import { gatewayHeaders } from "./gatewayHeaders";
import { readErrorText } from "./gatewayResponse";

export interface LlmMessage {
  role: "user" | "assistant";
  content: string;
}

export interface CompletionRequest {
  model?: string;
  system?: string;
  messages: LlmMessage[];
  maxTokens?: number;
  jsonSchema?: Record<string, unknown>;
}

export interface CompletionResponse {
  content: string | Record<string, unknown>;
  model: string;
  usage: { inputTokens: number; outputTokens: number };
}

export interface LlmClientOptions {
  gatewayBaseUrl: string;
  auth: Pick<AuthClient, "getToken">;
  appId?: string;
  fetchImpl?: FetchLike;
}

export interface LlmClient {
  complete(request: CompletionRequest): Promise<CompletionResponse>;
}

export function createLlmClient(options: LlmClientOptions): LlmClient {
  const { gatewayBaseUrl, auth, appId } = options;
  const fetchImpl = options.fetchImpl ?? defaultGatewayFetch();

  return {
    async complete(request) {
      const response = await fetchImpl(gatewayBaseUrl + "/api/llm/messages", {
        method: "POST",
        headers: gatewayHeaders({ token: auth.getToken(), appId, sessionId: false, jsonBody: true }),
        body: JSON.stringify(request),
      });
      if (response.status === 401) throw new GatewayAuthError();
      if (response.status === 503) throw new LlmUnavailableError();
      if (!response.ok) throw new Error((await readErrorText(response)) ?? "gateway error: " + response.status);
      return (await response.json()) as CompletionResponse;
    },
  };
}
