import { bounceToSignIn } from "@orvia-studio/app-sign-in";
import { routedModuleLifecycles } from "@orvia-studio/routed-module";
import {
  createAuthClient,
  createGatewayClient,
  createLlmClient,
  getRuntimeConfig,
  isDesktopRuntime,
  selectGatewayFetch,
  selectTokenStorage,
} from "@orvia-studio/sdk";
import * as React from "react";
import appsCss from "./apps.css?inline";
import { AppPage } from "./appPage/AppPage";
import { appsRoute } from "./appPage/appRoute";
import { probeOrigin } from "./appPage/networkProbe";
import type { AppPageDeps } from "./appPage/pageDeps";
import { attachHostBridge } from "./artifactBridge/hostBridge";
import { createToolProxy } from "./artifactBridge/toolProxy";
import { CatalogPage } from "./catalog/CatalogPage";
import { copyText } from "./catalog/copyText";
import { createAppsClient } from "./client/appsClient";
import { createGrantsClient } from "./consent/grantsClient";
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
const gateway = createGatewayClient({ gatewayBaseUrl, auth, appId: "studio-apps", fetchImpl });
const deps: AppPageDeps = {
  apps: createAppsClient(gateway),
  grants: createGrantsClient(gateway),
  navigate: (path) => window.location.assign(path),
  bounce: () => bounceToSignIn({ tokenStorage, sessionStorage: window.sessionStorage, reload: () => window.location.reload() }),
  now: () => new Date(),
  origin: window.location.origin,
  copyText,
  desktop: isDesktopRuntime(),
  root: document.documentElement,
  probeOrigin: (origin) => probeOrigin(origin),
  attachBridge: (frame, appName) => attachHostBridge(frame, appName),
  toolProxyFor: (appId) =>
    createToolProxy(createGatewayClient({ gatewayBaseUrl, auth, appId, fetchImpl }), createLlmClient({ gatewayBaseUrl, auth, appId, fetchImpl })),
};

function AppsRoot() {
  const route = appsRoute(window.location.pathname);
  if (route.kind === "governance") return <GovernancePage deps={deps} />;
  if (route.kind === "catalog") return <CatalogPage deps={deps} />;
  const created = new URLSearchParams(window.location.search).get("created") === "1";
  return <AppPage key={route.appId} deps={deps} appId={route.appId} draft={route.draft} created={created} />;
}

export const { bootstrap, mount, unmount } = routedModuleLifecycles({
  rootComponent: AppsRoot,
  loadFailed: { text: "Failed to load apps", className: "apps-status" },
  exchangeCode: (code) => auth.exchangeCode(code),
  beforeMount: injectStyles,
});
