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
import { createSkillsClient } from "./client/skillsClient";
import type { SkillsDeps } from "./views/deps";
import { SkillsApp } from "./views/SkillsApp";
import skillsCss from "./views/skills.css?inline";

const STYLE_ID = "orvia-skills-styles";

const { gatewayBaseUrl } = getRuntimeConfig();
const fetchImpl = selectGatewayFetch();
const tokenStorage = selectTokenStorage();
const auth = createAuthClient({ gatewayBaseUrl, storage: tokenStorage, fetchImpl });
const deps: SkillsDeps = {
  gatewayBaseUrl,
  auth,
  skills: createSkillsClient({ gatewayBaseUrl, getToken: () => auth.getToken(), fetchImpl }),
  images: createGatewayClient({ gatewayBaseUrl, auth, appId: "skills", fetchImpl }),
  chatSession: { baseUrl: gatewayBaseUrl, getToken: () => auth.getToken(), fetchImpl },
  loadChatEmbed: () => import("@orvia-studio/chat-embed"),
  bounce: () => bounceToSignIn({ tokenStorage, sessionStorage: window.sessionStorage, reload: () => window.location.reload() }),
};

// The build emits a module's CSS without loading it, so the module adds its own stylesheet.
function injectStyles() {
  if (document.getElementById(STYLE_ID)) return;
  const style = document.createElement("style");
  style.id = STYLE_ID;
  style.textContent = skillsCss;
  document.head.append(style);
}

function SkillsRoot() {
  return <SkillsApp deps={deps} sidebarSlot={document.getElementById("shell-sidebar-slot")} />;
}

export const { bootstrap, mount, unmount } = routedModuleLifecycles({
  rootComponent: SkillsRoot,
  loadFailed: { text: "Failed to load Skills", className: "skl-load-failed" },
  exchangeCode: (code) => auth.exchangeCode(code),
  beforeMount: injectStyles,
});
