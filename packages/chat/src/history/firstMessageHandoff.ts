const FIRST_MESSAGE_PREFIX = "orvia:first-message:";

/** The message another page left for this thread's first send; read once, so it is removed either way. */
export function takeFirstMessage(threadId: string): string | null {
  try {
    const key = FIRST_MESSAGE_PREFIX + threadId;
    const stored = sessionStorage.getItem(key);
    sessionStorage.removeItem(key);
    const message = stored?.trim() ?? "";
    return message === "" ? null : message;
  } catch {
    return null;
  }
}
