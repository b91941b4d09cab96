export interface RenameRequest {
  threadId: string;
  /** As typed; trimmed before use, and a blank title renames nothing. */
  title: string;
  /** The thread's title in the list before this rename (undefined when it has none). */
  currentTitle: string | undefined;
  /** Sends the rename; resolves with the gateway's answer (the renamed thread). */
  send(title: string): Promise<unknown>;
  /** Shows `title` for the thread in the list; undefined puts an untitled thread back. */
  apply(title: string | undefined): void;
}

export interface RenameTracker {
  /** Settles with the rename; rejects with the send error after the title was put back where needed. */
  rename(request: RenameRequest): Promise<void>;
}

interface Attempt {
  title: string;
  state: "pending" | "saved" | "failed";
}

interface ThreadRenames {
  /** The title before the first rename still in flight. */
  original: string | undefined;
  attempts: Attempt[];
  shown: string | undefined;
}

function answerTitle(answer: unknown): string | undefined {
  if (typeof answer !== "object" || answer === null) return undefined;
  const title = (answer as { title?: unknown }).title;
  return typeof title === "string" && title !== "" ? title : undefined;
}

/**
 * Renames are shown at once and their answers may arrive in any order: per thread, the newest rename
 * that has not failed decides the title, so a slow earlier answer never overwrites a later name, and a
 * failure falls back to the last name still standing (the title before the renames if all failed).
 */
export function createRenameTracker(): RenameTracker {
  const threads = new Map<string, ThreadRenames>();

  function show(threadId: string, renames: ThreadRenames, apply: RenameRequest["apply"]): void {
    const standing = renames.attempts.filter((attempt) => attempt.state !== "failed").at(-1);
    const title = standing ? standing.title : renames.original;
    if (title !== renames.shown) {
      renames.shown = title;
      apply(title);
    }
    if (renames.attempts.every((attempt) => attempt.state !== "pending")) threads.delete(threadId);
  }

  return {
    async rename({ threadId, title, currentTitle, send, apply }) {
      const trimmed = title.trim();
      if (trimmed === "") return;
      const renames = threads.get(threadId) ?? { original: currentTitle, attempts: [], shown: currentTitle };
      threads.set(threadId, renames);
      const attempt: Attempt = { title: trimmed, state: "pending" };
      renames.attempts.push(attempt);
      show(threadId, renames, apply);
      try {
        const answer = await send(trimmed);
        attempt.state = "saved";
        attempt.title = answerTitle(answer) ?? trimmed;
        show(threadId, renames, apply);
      } catch (error) {
        attempt.state = "failed";
        show(threadId, renames, apply);
        throw error;
      }
    },
  };
}
