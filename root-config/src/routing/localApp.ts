import { isDevMode, readLocalAppUrl } from "./devOverrides";

export const DEV_MODE_OFF_MESSAGE = "Developer mode is off. This route only loads a local app in dev mode.";
export const NO_LOCAL_URL_MESSAGE =
  "No valid Local app URL is set. It must look like http://localhost:5180/src/main.tsx (localhost http only).";
const CONFIGURE_HINT =
  "Configure it in Settings (gear icon in the header): turn on Developer mode and set the Local app URL to your running dev server.";

export function unreachableLocalAppMessage(url: string): string {
  return `Could not load the local app from ${url}. Is your dev server running (npm run dev in your app package)?`;
}

export interface FallbackModule {
  bootstrap(): Promise<void>;
  mount(): Promise<void>;
  unmount(): Promise<void>;
}

export function fallbackModule(message: string, doc: Document = document): FallbackModule {
  return {
    async bootstrap() {},
    async mount() {
      const container = doc.getElementById("studio-root");
      if (!container) return;
      const box = doc.createElement("div");
      box.className = "local-dev-error";
      const heading = doc.createElement("h2");
      heading.textContent = "Local app";
      const text = doc.createElement("p");
      text.textContent = message;
      const hint = doc.createElement("p");
      hint.textContent = CONFIGURE_HINT;
      box.append(heading, text, hint);
      container.append(box);
    },
    async unmount() {
      doc.getElementById("studio-root")?.replaceChildren();
    },
  };
}

// Never throws: every problem becomes a message inside the main area.
export async function loadLocalApp(
  storage: Storage | undefined,
  importModule: (url: string) => Promise<unknown> = (url) => import(/* @vite-ignore */ url),
): Promise<unknown> {
  if (!isDevMode(storage)) return fallbackModule(DEV_MODE_OFF_MESSAGE);
  const url = readLocalAppUrl(storage);
  if (url === null) return fallbackModule(NO_LOCAL_URL_MESSAGE);
  try {
    return await importModule(url);
  } catch (error) {
    console.error("[local-dev] failed to import local app module:", error);
    return fallbackModule(unreachableLocalAppMessage(url));
  }
}
