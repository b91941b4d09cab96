/** What the desktop shell injects into the main frame before any page script runs. */
export interface DesktopBridge {
  invoke(name: string, args?: Record<string, unknown>, options?: InvokeOptions): Promise<unknown>;
  listen<T>(event: string, handler: (event: DesktopEvent<T>) => void): () => void;
}

export interface InvokeOptions {
  /** Receives the messages the native side streams while the call runs. */
  onMessage?: (message: unknown) => void;
}

export interface DesktopEvent<T> {
  event: string;
  payload: T;
}

declare global {
  interface Window {
    __DESKTOP_BRIDGE__?: DesktopBridge;
  }
}

export const NOT_DESKTOP_ERROR = "the desktop bridge is not available in this page";

function bridge(): DesktopBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__DESKTOP_BRIDGE__;
}

/** Calls a native command; rejects with the command's error string. */
export function invoke<T>(
  name: string,
  args: Record<string, unknown> = {},
  options?: InvokeOptions,
): Promise<T> {
  const target = bridge();
  if (!target) return Promise.reject(NOT_DESKTOP_ERROR);
  return target.invoke(name, args, options) as Promise<T>;
}

/** Subscribes to a native event; returns the function that unsubscribes. */
export function listen<T>(event: string, handler: (event: DesktopEvent<T>) => void): () => void {
  const target = bridge();
  if (!target) return () => {};
  return target.listen<T>(event, handler);
}
