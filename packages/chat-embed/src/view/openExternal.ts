import { openUrl } from "@orvia-studio/desktop-bridge";

/** Opens a link with the system handler; failures are logged without the link's query or fragment. */
export async function openExternalUrl(url: string): Promise<void> {
  try {
    await openUrl(url);
  } catch (error) {
    let where = "(unparseable url)";
    try {
      const parsed = new URL(url);
      where = parsed.origin + parsed.pathname;
    } catch {
      // keep the placeholder
    }
    console.error("failed to open external url", where, error);
    throw error;
  }
}
