declare module "@orvia-studio/desktop-bridge" {
  export const desktopFetch: (input: string, init?: RequestInit) => Promise<Response>;
}
