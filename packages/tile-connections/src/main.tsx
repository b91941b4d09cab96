import {
  completeLoginReturn,
  createAuthClient,
  createGatewayClient,
  getRuntimeConfig,
  isDesktopRuntime,
  selectGatewayFetch,
  selectTokenStorage,
} from "@orvia-studio/sdk";
import * as React from "react";
import * as ReactDOMClient from "react-dom/client";
import singleSpaReact from "single-spa-react";
import { ConnectionsPage } from "./ConnectionsPage";
import { createConnectionsClient } from "./connectionsClient";
import pageCss from "./connections.css?inline";
import type { ConnectionsPageDeps } from "./pageDeps";

const STYLE_ID = "orvia-connections-styles";

function injectStyles(): void {
  if (document.getElementById(STYLE_ID)) return;
  const style = document.createElement("style");
  style.id = STYLE_ID;
  style.textContent = pageCss;
  document.head.append(style);
}

const { gatewayBaseUrl } = getRuntimeConfig();
const fetchImpl = selectGatewayFetch();
const auth = createAuthClient({ gatewayBaseUrl, storage: selectTokenStorage(), fetchImpl });
const isDesktop = isDesktopRuntime();

const deps: ConnectionsPageDeps = {
  client: createConnectionsClient(createGatewayClient({ gatewayBaseUrl, auth, fetchImpl })),
  gatewayBaseUrl,
  isDesktop,
  // Loaded on the first click only, so a browser page never fetches the bridge.
  openExternal: async (url) => (await import("@orvia-studio/desktop-bridge")).openUrl(url),
  signIn: () => {
    auth.beginLogin(window.location.href).then(
      () => {
        // In a browser sign-in has left the page already; the desktop holds the new token now.
        if (isDesktop) window.location.reload();
      },
      (error: unknown) => console.error("desktop login failed", error),
    );
  },
};

const lifecycles = singleSpaReact({
  React,
  ReactDOMClient,
  rootComponent: () => <ConnectionsPage deps={deps} />,
  domElementGetter: () => document.getElementById("studio-root") ?? document.body,
  errorBoundary: () => <p className="conn-load-error">Failed to load connections</p>,
});

export const bootstrap = lifecycles.bootstrap;
export const unmount = lifecycles.unmount;

export async function mount(props: Parameters<typeof lifecycles.mount>[0]): Promise<unknown> {
  const exchanged = await completeLoginReturn({
    exchangeCode: (code) => auth.exchangeCode(code),
    url: new URL(window.location.href),
    replaceUrl: (url) => window.history.replaceState({}, "", url.pathname + url.search + url.hash),
    reload: () => window.location.reload(),
  });
  // A successful exchange reloads the page; mounting now would only flash.
  if (exchanged) return undefined;
  injectStyles();
  return lifecycles.mount(props);
}
