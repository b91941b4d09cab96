import type { AuthClient } from "./auth";
import { LlmUnavailableError } from "./errors";
import type { FetchLike } from "./fetchLike";
import { sendGatewayRequest } from "./gatewayRequest";
import { readGatewayJson } from "./gatewayResponse";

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
  const { gatewayBaseUrl, auth, appId, fetchImpl } = options;
  const connection = { gatewayBaseUrl, getToken: () => auth.getToken(), appId, fetchImpl };

  return {
    async complete(request) {
      const response = await sendGatewayRequest(connection, {
        method: "POST",
        path: "/api/llm/messages",
        json: request,
        sessionId: false,
      });
      if (response.status === 503) throw new LlmUnavailableError();
      return readGatewayJson<CompletionResponse>(response);
    },
  };
}
