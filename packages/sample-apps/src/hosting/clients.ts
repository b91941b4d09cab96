import {
  createAuthClient,
  createGatewayClient,
  createLlmClient,
  createStorageClient,
  getRuntimeConfig,
  selectTokenStorage,
  type AuthClient,
  type GatewayClient,
  type LlmClient,
  type StorageClient,
} from "@orvia-studio/sdk";

export interface AppClients {
  appId: string;
  auth: AuthClient;
  gateway: GatewayClient;
  llm: LlmClient;
  storage: StorageClient;
}

// The shell passes nothing: every app builds its own clients from the runtime configuration, tagged with its id.
export function createAppClients(appId: string): AppClients {
  const { gatewayBaseUrl } = getRuntimeConfig();
  const auth = createAuthClient({ gatewayBaseUrl, storage: selectTokenStorage() });
  return {
    appId,
    auth,
    gateway: createGatewayClient({ gatewayBaseUrl, auth, appId }),
    llm: createLlmClient({ gatewayBaseUrl, auth, appId }),
    storage: createStorageClient({ gatewayBaseUrl, auth, appId }),
  };
}
