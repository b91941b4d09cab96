export interface RenameTrackerOptions {
  /** Sends the rename; resolves with the gateway's answer (the renamed thread). */
  send(threadId: string, title: string): Promise<unknown>;
  /** Shows `title` for the thread in the list; undefined restores an untitled thread. */
  apply(threadId: string, title: string | undefined): void;
  /** A rename that failed, after its title was rolled back where needed. */
  onError?(error: unknown): void;
}

export interface RenameTracker {
  /** `currentTitle` is the thread's title in the list before this rename. */
  rename(threadId: string, title: string, currentTitle: string | undefined): Promise<void>;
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
 * Renames shown at once and settled in any order: the newest rename that has not failed decides the
 * title, so a slow earlier answer never overwrites a later name and a failure falls back to the last
 * name that still stands (the title before the renames when all of them failed).
 */
export function createRenameTracker(options: RenameTrackerOptions): RenameTracker {
  const threads = new Map<string, ThreadRenames>();

  function show(threadId: string, renames: ThreadRenames): void {
    const standing = renames.attempts.filter((attempt) => attempt.state !== "failed").at(-1);
    const title = standing ? standing.title : renames.original;
    if (title !== renames.shown) {
      renames.shown = title;
      options.apply(threadId, title);
    }
    if (renames.attempts.every((attempt) => attempt.state !== "pending")) threads.delete(threadId);
  }

  return {
    async rename(threadId, title, currentTitle) {
      const trimmed = title.trim();
      if (trimmed === "") return;
      const renames = threads.get(threadId) ?? { original: currentTitle, attempts: [], shown: currentTitle };
      threads.set(threadId, renames);
      const attempt: Attempt = { title: trimmed, state: "pending" };
      renames.attempts.push(attempt);
      show(threadId, renames);
      try {
        const answer = await options.send(threadId, trimmed);
        attempt.state = "saved";
        attempt.title = answerTitle(answer) ?? trimmed;
        show(threadId, renames);
      } catch (error) {
        attempt.state = "failed";
        show(threadId, renames);
        options.onError?.(error);
      }
    },
  };
}
