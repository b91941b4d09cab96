// The one place that names the desktop bridge package. Imported lazily, so a browser page never loads it.
export { beginDesktopLogin, desktopFetch } from "@orvia-studio/desktop-bridge";
