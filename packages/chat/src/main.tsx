import {
  createAuthClient,
  createGatewayClient,
  getRuntimeConfig,
  selectGatewayFetch,
  selectTokenStorage,
} from "@orvia-studio/sdk";
import { bounceToSignIn } from "@orvia-studio/app-sign-in";
import { routedModuleLifecycles } from "@orvia-studio/routed-module";
import { createAlwaysAllowStore, createChatClient, loadMarkdownRenderer } from "@orvia-studio/chat-embed";
import * as React from "react";
import { parseThreadPath } from "./history";
import { ChatPage } from "./page/ChatPage";
import { withEarlyThreadRead } from "./page/earlyThreadRead";
import { cachedProfileName } from "./page/firstName";
import type { ChatPageDeps } from "./page/pageDeps";
import { injectChatPageStyles } from "./pageStyles";

// Everything this module imports has been fetched and evaluated: a start-up phase the cold-start
// benchmark reports.
performance.mark("orvia:chat-module");
injectChatPageStyles();

const { gatewayBaseUrl, positivityHelpUrl } = getRuntimeConfig();
const fetchImpl = selectGatewayFetch();
const tokenStorage = selectTokenStorage();
const auth = createAuthClient({ gatewayBaseUrl, storage: tokenStorage, fetchImpl });
const threadReads = withEarlyThreadRead(
  createChatClient({ gatewayBaseUrl, getToken: () => auth.getToken(), fetchImpl }),
);
const chat = threadReads.client;
const deps: ChatPageDeps = {
  gatewayBaseUrl,
  fetchImpl,
  auth,
  chat,
  gateway: createGatewayClient({ gatewayBaseUrl, auth, appId: "chat", fetchImpl }),
  allowStore: createAlwaysAllowStore(chat),
  positivity: { gatewayBaseUrl, getToken: () => auth.getToken(), fetchImpl },
  ...(positivityHelpUrl ? { positivityHelpUrl } : {}),
  bounce: () =>
    bounceToSignIn({ tokenStorage, sessionStorage: window.sessionStorage, reload: () => window.location.reload() }),
};

function ChatRoot() {
  return (
    <ChatPage
      deps={deps}
      initialUserName={cachedProfileName()}
      sidebarSlot={document.getElementById("shell-sidebar-slot")}
    />
  );
}

export const { bootstrap, mount, unmount } = routedModuleLifecycles({
  rootComponent: ChatRoot,
  loadFailed: { text: "Failed to load chat", className: "ochat-load-failed" },
  exchangeCode: (code) => auth.exchangeCode(code),
  beforeMount: () => {
    const threadId = parseThreadPath(window.location.pathname);
    threadReads.start(threadId);
    // A stored thread opens with answers to show: their renderer loads beside the thread's read.
    if (threadId !== null) loadMarkdownRenderer().catch(() => undefined);
  },
});
