export type AnnouncementStatus = "draft" | "submitted" | "published" | "archived";

export interface Announcement {
  announcementId: string;
  title: string;
  body: string;
  category: string;
  source: string;
  createdByOid: string;
  createdAt: string;
  updatedAt: string;
  linkUrl: string | null;
  pinned: boolean;
  status: AnnouncementStatus;
  publishedAt: string | null;
  expiresAt: string | null;
  submittedByOid: string | null;
}

const STATUSES: readonly string[] = ["draft", "submitted", "published", "archived"];

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const optionalText = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;

/** Only absolute http(s) links are kept: a javascript: or data: link from data must never render. */
function webLink(value: unknown): string | null {
  if (typeof value !== "string" || value === "") return null;
  try {
    const { protocol } = new URL(value);
    return protocol === "http:" || protocol === "https:" ? value : null;
  } catch {
    return null;
  }
}

export function readAnnouncement(row: unknown): Announcement {
  const raw = (typeof row === "object" && row !== null ? row : {}) as Record<string, unknown>;
  return {
    announcementId: text(raw.announcementId),
    title: text(raw.title),
    body: text(raw.body),
    category: text(raw.category),
    source: text(raw.source),
    createdByOid: text(raw.createdByOid),
    createdAt: text(raw.createdAt),
    updatedAt: text(raw.updatedAt),
    linkUrl: webLink(raw.linkUrl),
    pinned: Boolean(raw.pinned),
    status: STATUSES.includes(raw.status as string) ? (raw.status as AnnouncementStatus) : "draft",
    publishedAt: optionalText(raw.publishedAt),
    expiresAt: optionalText(raw.expiresAt),
    submittedByOid: optionalText(raw.submittedByOid),
  };
}
