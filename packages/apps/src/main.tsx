import { bounceToSignIn } from "@orvia-studio/app-sign-in";
import { routedModuleLifecycles } from "@orvia-studio/routed-module";
import {
  createAuthClient,
  createGatewayClient,
  getRuntimeConfig,
  selectGatewayFetch,
  selectTokenStorage,
} from "@orvia-studio/sdk";
import * as React from "react";
import appsCss from "./apps.css?inline";
import { CatalogPage } from "./catalog/CatalogPage";
import { copyText } from "./catalog/copyText";
import type { AppsDeps } from "./catalog/deps";
import { createAppsClient } from "./client/appsClient";
import { GovernancePage } from "./governance/GovernancePage";

const STYLE_ID = "orvia-apps-styles";

// Modules' CSS is not loaded by the page, so the module adds its own once.
function injectStyles(): void {
  if (document.getElementById(STYLE_ID)) return;
  const style = document.createElement("style");
  style.id = STYLE_ID;
  style.textContent = appsCss;
  document.head.append(style);
}

const { gatewayBaseUrl } = getRuntimeConfig();
const fetchImpl = selectGatewayFetch();
const tokenStorage = selectTokenStorage();
const auth = createAuthClient({ gatewayBaseUrl, storage: tokenStorage, fetchImpl });
const deps: AppsDeps = {
  apps: createAppsClient(createGatewayClient({ gatewayBaseUrl, auth, appId: "studio-apps", fetchImpl })),
  navigate: (path) => window.location.assign(path),
  bounce: () => bounceToSignIn({ tokenStorage, sessionStorage: window.sessionStorage, reload: () => window.location.reload() }),
  now: () => new Date(),
  origin: window.location.origin,
  copyText,
};

function AppsRoot() {
  return window.location.pathname.toLowerCase() === "/apps/governance" ? <GovernancePage deps={deps} /> : <CatalogPage deps={deps} />;
}

export const { bootstrap, mount, unmount } = routedModuleLifecycles({
  rootComponent: AppsRoot,
  loadFailed: { text: "Failed to load apps", className: "apps-status" },
  exchangeCode: (code) => auth.exchangeCode(code),
  beforeMount: injectStyles,
});
