import { bounceToSignIn } from "@orvia-studio/app-sign-in";
import { PROFILE_CACHE_KEY } from "@orvia-studio/page-contract";
import {
  completeLoginReturn,
  createAuthClient,
  createGatewayClient,
  getRuntimeConfig,
  selectGatewayFetch,
  selectTokenStorage,
  type AuthClient,
} from "@orvia-studio/sdk";
import * as React from "react";
import * as ReactDOMClient from "react-dom/client";
import singleSpaReact from "single-spa-react";
import { createAgentsClient } from "./client/agentsClient";
import { createInboxClient, createWatchesClient, createWorkspaceAgentsClient } from "./client/optionalClients";
import { injectAgentsStyles } from "./styles";
import { AgentsApp } from "./views/AgentsApp";
import type { AgentsDeps } from "./views/deps";

function readCachedProfile(): string | null {
  try {
    return window.localStorage.getItem(PROFILE_CACHE_KEY);
  } catch {
    return null;
  }
}

/** The clients of one mount, all on the same gateway, token and fetch. */
function createDeps(): { deps: AgentsDeps; auth: AuthClient } {
  const { gatewayBaseUrl } = getRuntimeConfig();
  const fetchImpl = selectGatewayFetch();
  const tokenStorage = selectTokenStorage();
  const auth = createAuthClient({ gatewayBaseUrl, storage: tokenStorage, fetchImpl });
  const connection = { gatewayBaseUrl, auth, fetchImpl };
  const deps: AgentsDeps = {
    gatewayBaseUrl,
    agents: createAgentsClient(connection),
    inbox: createInboxClient(connection),
    watches: createWatchesClient(connection),
    workspace: createWorkspaceAgentsClient(connection),
    gateway: createGatewayClient({ gatewayBaseUrl, auth, appId: "agents", fetchImpl }),
    // The chat's component loads only when a run's text is shown, never on the route's first load.
    loadMarkdown: () => import("@orvia-studio/chat-embed").then((embed) => embed.loadMarkdownRenderer()),
    bounce: () =>
      bounceToSignIn({ tokenStorage, sessionStorage: window.sessionStorage, reload: () => window.location.reload() }),
    readCachedProfile,
    now: () => Date.now(),
  };
  return { deps, auth };
}

let mounted: AgentsDeps | null = null;

function AgentsRoot() {
  return mounted ? <AgentsApp deps={mounted} /> : null;
}

const lifecycles = singleSpaReact({
  React,
  ReactDOMClient,
  rootComponent: AgentsRoot,
  domElementGetter: () => document.getElementById("studio-root") ?? document.body,
  errorBoundary: () => <p className="agt-load-failed">Failed to load Agents</p>,
});

export const bootstrap = lifecycles.bootstrap;

export async function mount(props: Parameters<typeof lifecycles.mount>[0]): Promise<unknown> {
  injectAgentsStyles();
  const { deps, auth } = createDeps();
  const exchanged = await completeLoginReturn({
    exchangeCode: (code) => auth.exchangeCode(code),
    url: new URL(window.location.href),
    replaceUrl: (url) => window.history.replaceState(window.history.state, "", url.pathname + url.search + url.hash),
    reload: () => window.location.reload(),
  });
  // A successful exchange reloads the page; mounting now would only flash.
  if (exchanged) return undefined;
  mounted = deps;
  return lifecycles.mount(props);
}

export async function unmount(props: Parameters<typeof lifecycles.unmount>[0]): Promise<unknown> {
  const result = await lifecycles.unmount(props);
  mounted = null;
  return result;
}
