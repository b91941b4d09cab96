import "./styles/shell.css";
import { takeSessionExpiredFlag } from "@orvia-studio/app-sign-in";
import {
  completeLoginReturn,
  createAuthClient,
  getRuntimeConfig,
  isDesktopRuntime,
  readGatewayJson,
  selectGatewayFetch,
  selectTokenStorage,
  sendGatewayRequest,
} from "@orvia-studio/sdk";
import { detectPlatform, markPlatform } from "./chrome/platform";
import { bindSignOut } from "./chrome/signOut";
import { startChrome } from "./chrome/startChrome";
import { markWindowActivity } from "./chrome/windowActivity";
import { enableWindowDrag, openExternalUrl, syncWindowTheme } from "./desktop";
import { createAuthoringCapabilitiesClient, gateAutomationsLink } from "./identity/authoringCapabilities";
import { loadIdentity } from "./identity/loadIdentity";
import { runSignInGate } from "./signin/gate";
import { LOCAL_APP_NAME, routeTable } from "./routing/routeTable";
import { startRouting } from "./routing/startRouting";

async function main(): Promise<void> {
  // Start-up phases for the cold-start benchmark (User Timing costs next to nothing).
  performance.mark("orvia:shell-start");
  const desktop = isDesktopRuntime();
  markPlatform(document.body, detectPlatform(navigator.userAgent), desktop);
  markWindowActivity(document);
  if (desktop) enableWindowDrag(document);
  const { local: storage, session } = startChrome(window, desktop ? { onThemeChange: syncWindowTheme } : {});

  const { gatewayBaseUrl } = getRuntimeConfig();
  const fetchImpl = selectGatewayFetch();
  const auth = createAuthClient({ gatewayBaseUrl, storage: selectTokenStorage(), fetchImpl });
  const webSettingsHost = document.getElementById("web-settings");
  // The browser build's dialog (the desktop has its own, after sign-in) is a chunk of its own.
  if (webSettingsHost && !desktop) {
    import("./settings/webSettings").then(
      ({ setupWebSettings }) =>
        setupWebSettings({
          host: webSettingsHost,
          storage,
          moduleNames: routeTable(__ORVIA_HOSTED_APPS__)
            .map(({ name }) => name)
            .filter((name) => name.startsWith("@orvia-apps/") && name !== LOCAL_APP_NAME),
        }),
      (error: unknown) => console.warn("[studio] the settings dialog failed to load", error),
    );
  }

  const reload = () => window.location.reload();
  const returning = await completeLoginReturn({
    exchangeCode: auth.exchangeCode,
    url: new URL(window.location.href),
    replaceUrl: (url) => window.history.replaceState(null, "", url.href),
    reload,
  });
  if (returning) return;

  const signedIn = runSignInGate(document, {
    isAuthenticated: auth.isAuthenticated,
    beginLogin: async () => {
      await auth.beginLogin(window.location.origin + window.location.pathname);
      if (desktop) reload();
    },
    openExternal: desktop ? openExternalUrl : undefined,
    sessionExpired: session ? takeSessionExpiredFlag(session) : false,
  });
  if (!signedIn) return;

  void gateAutomationsLink(
    document,
    createAuthoringCapabilitiesClient({ gatewayBaseUrl, getToken: auth.getToken, fetchImpl }),
  );
  bindSignOut(document, () => {
    auth.logout();
    reload();
  });
  // The profile request alone: the full gateway client would put every typed call into the root module.
  const gateway = { gatewayBaseUrl, getToken: auth.getToken, appId: "shell", fetchImpl };
  const getProfile = async () =>
    readGatewayJson<Record<string, unknown>>(await sendGatewayRequest(gateway, { method: "GET", path: "/api/me" }));
  void loadIdentity(document, { getProfile, storage });
  await startRouting({ doc: document, storage, hostedAppSlugs: __ORVIA_HOSTED_APPS__ });

  if (!desktop) return;
  import("./desktopExtras").then(
    ({ startDesktopExtras }) => startDesktopExtras({ doc: document, storage, session }),
    (error: unknown) => console.warn("[studio] the update check, desktop settings and telemetry sync failed to load", error),
  );
}

void main();
