export const CONNECT_ERROR_PARAM = "connect_error";

/** The provider a failed connect flow named, taken off the address so a reload does not show it again. */
export function takeConnectError(location: Location, history: History): string | null {
  const url = new URL(location.href);
  const provider = url.searchParams.get(CONNECT_ERROR_PARAM);
  if (provider === null) return null;
  url.searchParams.delete(CONNECT_ERROR_PARAM);
  history.replaceState({}, "", url.pathname + url.search + url.hash);
  return provider;
}
