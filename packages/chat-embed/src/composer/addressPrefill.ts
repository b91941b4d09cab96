export const PREFILL_MAX_CHARS = 2000;

/**
 * The composer text carried by the address's `q` parameter, and the address without it (other
 * parameters and the fragment kept); null when `q` is absent or blank.
 */
export function readAddressPrefill(href: string): { text: string; address: string } | null {
  const url = new URL(href);
  const value = url.searchParams.get("q");
  if (value === null || value.trim() === "") return null;
  url.searchParams.delete("q");
  return {
    text: Array.from(value).slice(0, PREFILL_MAX_CHARS).join(""),
    address: url.pathname + url.search + url.hash,
  };
}

let prefillClaimed = false;

/** Takes the address prefill once per page load, removing `q` from the address when it is used. */
export function claimAddressPrefill(composerIsEmpty: boolean): string | null {
  if (prefillClaimed) return null;
  prefillClaimed = true;
  if (!composerIsEmpty) return null;
  const prefill = readAddressPrefill(window.location.href);
  if (!prefill) return null;
  window.history.replaceState(window.history.state, "", prefill.address);
  return prefill.text;
}
