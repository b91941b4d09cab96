/**
 * Turns an id into one percent-encoded path segment. "", "." and ".." are refused: URL parsing
 * would collapse them and send the request, bearer token included, to a different endpoint.
 */
export function pathSegment(id: string): string {
  if (typeof id !== "string" || id === "" || id === "." || id === "..") {
    throw new Error("invalid path segment: " + (typeof id === "string" ? JSON.stringify(id) : typeof id));
  }
  return encodeURIComponent(id);
}
