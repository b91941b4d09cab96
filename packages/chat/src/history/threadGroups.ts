import type { ChatThread } from "@orvia-studio/chat-embed";

export const UNTITLED_THREAD = "New chat";

export function displayTitle(thread: ChatThread): string {
  return typeof thread.title === "string" && thread.title !== "" ? thread.title : UNTITLED_THREAD;
}

export function filterThreads(threads: readonly ChatThread[], query: string): ChatThread[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [...threads];
  return threads.filter((thread) => displayTitle(thread).toLowerCase().includes(needle));
}

export const THREAD_GROUP_LABELS = ["Recent", "Today", "Yesterday", "Previous 7 Days", "Older"] as const;
export type ThreadGroupLabel = (typeof THREAD_GROUP_LABELS)[number];

export interface ThreadGroup {
  label: ThreadGroupLabel;
  threads: ChatThread[];
}

const DAY_MS = 86_400_000;

const localMidnight = (time: Date): number =>
  new Date(time.getFullYear(), time.getMonth(), time.getDate()).getTime();

/** A missing or unreadable `createdAt` gives null: such a thread is one this page has just made. */
function createdTime(thread: ChatThread): number | null {
  if (typeof thread.createdAt !== "string") return null;
  const time = Date.parse(thread.createdAt);
  return Number.isNaN(time) ? null : time;
}

function groupOf(created: number | null, todayMidnight: number): ThreadGroupLabel {
  if (created === null) return "Recent";
  // Rounded because a calendar day across a daylight-saving change is 23 or 25 hours long.
  const days = Math.round((todayMidnight - localMidnight(new Date(created))) / DAY_MS);
  if (days <= 0) return "Today";
  if (days === 1) return "Yesterday";
  if (days <= 7) return "Previous 7 Days";
  return "Older";
}

/** Groups by local calendar day in display order, empty groups left out; dated groups newest first. */
export function groupThreads(threads: readonly ChatThread[], now: Date): ThreadGroup[] {
  const todayMidnight = localMidnight(now);
  const buckets = new Map<ThreadGroupLabel, { thread: ChatThread; created: number | null }[]>();
  for (const thread of threads) {
    const created = createdTime(thread);
    const label = groupOf(created, todayMidnight);
    const bucket = buckets.get(label) ?? [];
    bucket.push({ thread, created });
    buckets.set(label, bucket);
  }
  return THREAD_GROUP_LABELS.flatMap((label) => {
    const bucket = buckets.get(label);
    if (!bucket) return [];
    if (label !== "Recent") bucket.sort((a, b) => (b.created ?? 0) - (a.created ?? 0));
    return [{ label, threads: bucket.map((entry) => entry.thread) }];
  });
}
