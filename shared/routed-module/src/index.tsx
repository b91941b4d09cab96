import { completePageLoginReturn } from "@orvia-studio/sdk";
import * as React from "react";
import * as ReactDOMClient from "react-dom/client";
import singleSpaReact from "single-spa-react";

export interface RoutedModuleOptions {
  rootComponent: React.FunctionComponent;
  /** Shown in place of the module when its view throws while rendering. */
  loadFailed: { text: string; className: string };
  exchangeCode: (code: string) => Promise<unknown>;
  /** Runs once the page is known to stay, just before the first render (styles, early reads). */
  beforeMount?: () => void;
}

/** The single-spa lifecycles of a routed module drawn into the shell's content area. */
export function routedModuleLifecycles({ rootComponent, loadFailed, exchangeCode, beforeMount }: RoutedModuleOptions) {
  const lifecycles = singleSpaReact({
    React,
    ReactDOMClient,
    rootComponent,
    domElementGetter: () => document.getElementById("studio-root") ?? document.body,
    errorBoundary: () => <p className={loadFailed.className}>{loadFailed.text}</p>,
  });
  return {
    bootstrap: lifecycles.bootstrap,
    unmount: lifecycles.unmount,
    async mount(props: Parameters<typeof lifecycles.mount>[0]): Promise<unknown> {
      // A successful exchange reloads the page; mounting now would only flash.
      if (await completePageLoginReturn(exchangeCode)) return undefined;
      beforeMount?.();
      return lifecycles.mount(props);
    },
  };
}
