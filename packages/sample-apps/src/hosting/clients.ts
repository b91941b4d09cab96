import {
  createAuthClient,
  createGatewayClient,
  createStorageClient,
  getRuntimeConfig,
  selectTokenStorage,
  type AuthClient,
  type GatewayClient,
  type StorageClient,
} from "@orvia-studio/sdk";

export interface AppClients {
  appId: string;
  auth: AuthClient;
  gateway: GatewayClient;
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
    storage: createStorageClient({ gatewayBaseUrl, auth, appId }),
  };
}
