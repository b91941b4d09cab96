// The one place that names the shell's HTTP client. Imported lazily, so a browser page never loads it.
export { desktopFetch } from "@orvia-studio/desktop-bridge";
