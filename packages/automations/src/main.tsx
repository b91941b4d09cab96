import {
  completePageLoginReturn,
  createAuthClient,
  getRuntimeConfig,
  selectGatewayFetch,
  selectTokenStorage,
} from "@orvia-studio/sdk";
import { bounceToSignIn } from "@orvia-studio/app-sign-in";
import * as React from "react";
import * as ReactDOMClient from "react-dom/client";
import singleSpaReact from "single-spa-react";
import { createAutomationsClient } from "./client/automationsClient";
import { getFlowCapabilities } from "./client/capabilities";
import { createRunsClient } from "./client/runsClient";
import { AutomationsPage } from "./page/AutomationsPage";
import { injectAutomationsStyles } from "./page/styles";

const { gatewayBaseUrl } = getRuntimeConfig();
const fetchImpl = selectGatewayFetch();
const tokenStorage = selectTokenStorage();
const auth = createAuthClient({ gatewayBaseUrl, storage: tokenStorage, fetchImpl });
const getToken = () => auth.getToken();
const bounce = () =>
  bounceToSignIn({ tokenStorage, sessionStorage: window.sessionStorage, reload: () => window.location.reload() });
const client = createAutomationsClient({ gatewayBaseUrl, getToken, fetchImpl, onCreateUnauthorized: bounce });
const runs = createRunsClient({ gatewayBaseUrl, getToken, fetchImpl });
const loadCapabilities = () => getFlowCapabilities({ gatewayBaseUrl, getToken, fetchImpl });

function AutomationsRoot() {
  return <AutomationsPage client={client} runs={runs} loadCapabilities={loadCapabilities} bounce={bounce} />;
}

const lifecycles = singleSpaReact({
  React,
  ReactDOMClient,
  rootComponent: AutomationsRoot,
  domElementGetter: () => document.getElementById("studio-root") ?? document.body,
  errorBoundary: () => <p className="oaut-load-failed">Automations could not be loaded.</p>,
});

export const bootstrap = lifecycles.bootstrap;
export const unmount = lifecycles.unmount;

export async function mount(props: Parameters<typeof lifecycles.mount>[0]): Promise<unknown> {
  if (await completePageLoginReturn((code) => auth.exchangeCode(code))) return undefined;
  injectAutomationsStyles();
  return lifecycles.mount(props);
}
