/** The subset of `fetch` every client needs; the page's fetch and the desktop HTTP client both fit. */
export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;
