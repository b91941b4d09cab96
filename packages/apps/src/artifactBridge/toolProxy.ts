import type { GatewayClient, LlmClient } from "@orvia-studio/sdk";
import type { CompleteOptions } from "./frameBridge";

/** What a granted frame reaches through the host: gateway tools and the model, as its own app. */
export interface ToolProxy {
  callTool(name: string, args: Record<string, unknown>): Promise<unknown>;
  complete(prompt: string, options: CompleteOptions): Promise<string>;
}

/** Both clients must carry the artifact app's own id, so its usage is counted for that app. */
export function createToolProxy(gateway: Pick<GatewayClient, "invokeTool">, llm: LlmClient): ToolProxy {
  return {
    callTool: (name, args) => gateway.invokeTool(name, args),
    async complete(prompt, { system, maxTokens }) {
      const reply = await llm.complete({
        messages: [{ role: "user", content: prompt }],
        ...(system !== undefined && { system }),
        ...(maxTokens !== undefined && { maxTokens }),
      });
      return typeof reply.content === "string" ? reply.content : JSON.stringify(reply.content);
    },
  };
}
