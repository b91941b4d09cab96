import { registerApplication, start, type LifeCycles } from "single-spa";
import { markActiveLink, updateNewChatVisibility } from "../chrome/navigation";
import { effectiveSpecifier } from "./devOverrides";
import { legacyRedirect } from "./legacyRedirect";
import { loadLocalApp } from "./localApp";
import { loadModule } from "./moduleLoader";
import { LOCAL_APP_NAME, routeTable } from "./routeTable";

const SHARED_RUNTIME = ["react", "react-dom", "react-dom/client"] as const;
const WARM_UP_LIMIT_MS = 3000;

export interface RoutingOptions {
  doc: Document;
  storage: Storage | undefined;
  hostedAppSlugs: readonly string[];
}

// One React for the whole page: loaded before any module so that every module resolves the same instance.
async function warmUpSharedRuntime(): Promise<void> {
  const loads = SHARED_RUNTIME.map((specifier) =>
    loadModule(specifier).catch((error: unknown) => {
      console.warn("[studio] shared runtime warm-up failed for " + specifier, error);
    }),
  );
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, WARM_UP_LIMIT_MS);
  });
  await Promise.race([Promise.allSettled(loads), limit]);
  clearTimeout(timer);
}

export async function startRouting({ doc, storage, hostedAppSlugs }: RoutingOptions): Promise<void> {
  const view = doc.defaultView;
  if (!view) return;
  const redirect = legacyRedirect(view.location);
  if (redirect !== null) view.history.replaceState(null, "", redirect);

  for (const { name, activeWhen } of routeTable(hostedAppSlugs)) {
    const app =
      name === LOCAL_APP_NAME
        ? () => loadLocalApp(storage)
        : () =>
            loadModule(effectiveSpecifier(name, storage), {
              onRetry: (attempt, error) => console.warn(`[studio] retrying ${name} load (attempt ${attempt})`, error),
            });
    registerApplication({ name, app: app as () => Promise<LifeCycles>, activeWhen });
  }

  const markRoute = () => {
    markActiveLink(doc, view.location.pathname);
    updateNewChatVisibility(doc, view.location.pathname);
  };
  markRoute();
  view.addEventListener("single-spa:routing-event", markRoute);

  await warmUpSharedRuntime();
  start();
}
