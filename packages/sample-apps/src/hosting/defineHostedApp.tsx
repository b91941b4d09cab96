import { completeLoginReturn } from "@orvia-studio/sdk";
import { Component, type ComponentType, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { createAppClients, type AppClients } from "./clients";
import { HOSTED_APP_STYLES } from "./hostedAppStyles";

const MOUNT_POINT_ID = "studio-root";
const FAILED_TEXT = "Failed to load app";

export interface HostedAppDefinition {
  /** The registration name without its scope; also the X-Orvia-App id and the route under /apps/. */
  id: string;
  styles: string;
  View: ComponentType<{ clients: AppClients }>;
}

export interface Lifecycles {
  bootstrap(): Promise<void>;
  mount(): Promise<void>;
  unmount(): Promise<void>;
}

class FailedFallback extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override render() {
    return this.state.failed ? <p className="sa-app__error">{FAILED_TEXT}</p> : this.props.children;
  }
}

// The router lifecycles of one hosted app: it renders into its own element inside the shell's mount point,
// brings its stylesheet while mounted, and leaves both the mount point and the head as it found them.
export function defineHostedApp({ id, styles, View }: HostedAppDefinition): Lifecycles {
  let mounted: { root: Root; container: HTMLElement; style: HTMLStyleElement } | null = null;

  return {
    async bootstrap() {},

    async mount() {
      const mountPoint = document.getElementById(MOUNT_POINT_ID);
      if (!mountPoint) throw new Error(`#${MOUNT_POINT_ID} is missing`);
      const style = document.createElement("style");
      style.dataset.orviaApp = id;
      style.textContent = HOSTED_APP_STYLES + styles;
      document.head.append(style);
      const container = document.createElement("div");
      container.dataset.orviaApp = id;
      mountPoint.append(container);
      const root = createRoot(container);
      mounted = { root, container, style };

      let clients: AppClients;
      try {
        clients = createAppClients(id);
      } catch {
        root.render(<p className="sa-app__error">{FAILED_TEXT}</p>);
        return;
      }
      await completeLoginReturn({
        exchangeCode: clients.auth.exchangeCode,
        url: new URL(window.location.href),
        replaceUrl: (url) => window.history.replaceState(window.history.state, "", url),
        reload: () => window.location.reload(),
      });
      root.render(
        <FailedFallback>
          <View clients={clients} />
        </FailedFallback>,
      );
    },

    async unmount() {
      if (!mounted) return;
      mounted.root.unmount();
      mounted.container.remove();
      mounted.style.remove();
      mounted = null;
    },
  };
}
