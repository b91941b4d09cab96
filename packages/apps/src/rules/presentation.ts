import type { AppManifest, AppPromotion, AppSummary, Visibility } from "../client/appSummary";

export type ApprovalStatus = "platform" | "none" | "needs-approval" | "partial" | "ready";

export const APPROVAL_LABELS: Record<ApprovalStatus, string> = {
  platform: "Platform app",
  none: "Orvia cannot tell what this touches",
  "needs-approval": "Needs your approval",
  partial: "Partly approved",
  ready: "Ready to open",
};

/** The company's in-house AI service, named wherever a tool prefix or the model points to it. */
export const AI_SERVICE_NAME = "Orvia AI";

const SYSTEM_NAMES: Record<string, string> = {
  jira: "Jira",
  jsm: "Jira Service Management",
  confluence: "Confluence",
  slack: "Slack",
  ms: "Microsoft 365",
  sf: "Salesforce",
  gitlab: "GitLab",
  zoom: "Zoom",
  gong: "Gong",
  hibob: "HiBob",
  kapa: "Kapa",
  datadog: "Datadog",
  launchdarkly: "LaunchDarkly",
  kelvo: "Brinwell Drive",
  auth0: "Auth0",
  appfire: "Appfire",
  apps: "Orvia Apps",
  am: "Orvia",
  orvia: "Orvia",
  request: "Orvia",
  suggest: "Orvia",
  submit: "Orvia",
  ai: AI_SERVICE_NAME,
};

export const VISIBILITY_WORDING: Record<Visibility, { label: string; description: string; owners: string }> = {
  private: {
    label: "Only you",
    description: "Nobody else can see it. Apps you cannot access are indistinguishable from apps that do not exist.",
    owners: "Only the owner",
  },
  shared: {
    label: "Specific people",
    description: "Specific people you have added. Each still approves their own access to connected systems.",
    owners: "Specific people",
  },
  org: {
    label: "Everyone at Brinwell",
    description: "Anyone can find and open it. It appears in the organization catalog.",
    owners: "Everyone at Brinwell",
  },
  unknown: {
    label: "Unclear who can see it",
    description:
      "This build of Studio does not recognise what this app’s sharing is set to, so it cannot say who can see it. Open the app to check.",
    owners: "Unclear who can see it",
  },
};

export function capabilityCount(manifest: AppManifest | null): number {
  return manifest ? manifest.tools.length + (manifest.llm ? 1 : 0) : 0;
}

export function approvalStatus(app: Pick<AppSummary, "tier" | "manifest" | "grantedTools">): ApprovalStatus {
  if (app.tier === "mife") return "platform";
  const count = capabilityCount(app.manifest);
  if (count === 0) return "none";
  if (app.grantedTools <= 0) return "needs-approval";
  return app.grantedTools >= count ? "ready" : "partial";
}

export function systemName(toolName: string): string {
  const cut = toolName.indexOf("_");
  const prefix = (cut === -1 ? toolName : toolName.slice(0, cut)).toLowerCase();
  if (prefix === "") return "Orvia";
  return SYSTEM_NAMES[prefix] ?? prefix.charAt(0).toUpperCase() + prefix.slice(1);
}

/** Which systems an app reaches, as one line; null without a manifest (nobody can tell). */
export function reachSummary(manifest: AppManifest | null): string | null {
  if (!manifest) return null;
  const systems = [...new Set(manifest.tools.map(systemName))];
  if (manifest.llm && !systems.includes(AI_SERVICE_NAME)) systems.push(AI_SERVICE_NAME);
  if (systems.length === 0) return "Asks for nothing";
  if (systems.length <= 3) return systems.join(" · ");
  return systems.slice(0, 2).join(" · ") + " · " + (systems.length - 2) + " more";
}

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

export function monogram(name: string): string {
  const initials = name
    .split(/\s+/)
    .map((word) => [...word].find((c) => LETTER_OR_DIGIT.test(c)))
    .filter((c): c is string => c !== undefined);
  if (initials.length >= 2) return initials.slice(0, 2).join("").toUpperCase();
  if (initials.length === 1) {
    return [...name]
      .filter((c) => LETTER_OR_DIGIT.test(c))
      .slice(0, 2)
      .join("")
      .toUpperCase();
  }
  return "··";
}

export function monogramHue(appId: string): number {
  let hue = 0;
  for (let i = 0; i < appId.length; i++) hue = (hue * 31 + appId.charCodeAt(i)) % 360;
  return hue;
}

const MAX_VERSION_LABEL = 32;

export function versionLabel(app: Pick<AppSummary, "versionLabel" | "latestVersion">): string {
  const label = (app.versionLabel ?? "").trim();
  if (label === "") return "v" + app.latestVersion;
  const prefixed = /^v/i.test(label) ? label : "v" + label;
  return prefixed.length > MAX_VERSION_LABEL ? prefixed.slice(0, MAX_VERSION_LABEL) + "…" : prefixed;
}

const validTime = (iso: string): number | null => {
  const time = Date.parse(iso);
  return Number.isNaN(time) ? null : time;
};

/** Whole local calendar days from `then` to `now`. */
function calendarDaysBetween(then: Date, now: Date): number {
  const start = new Date(then.getFullYear(), then.getMonth(), then.getDate());
  const end = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return Math.round((end.getTime() - start.getTime()) / 86_400_000);
}

export function promotionLine(promotion: AppPromotion | null, now: Date): string | null {
  if (!promotion) return null;
  const expires = validTime(promotion.expiresAt);
  if (expires === null || calendarDaysBetween(new Date(expires), now) > 0) return null;
  const by = promotion.promotedByName.trim() || "IT";
  const promoted = validTime(promotion.promotedAt);
  const checked =
    promoted === null
      ? ""
      : " Checked " + new Date(promoted).toLocaleDateString("en-GB", { day: "numeric", month: "short" }) + ".";
  return "Chosen by " + by + " as the one to use." + checked;
}

export function relativeTime(iso: string, now: Date): string {
  const time = validTime(iso);
  if (time === null || time <= 0) return "";
  if (now.getTime() - time < 2 * 60_000) return "a moment ago";
  const days = calendarDaysBetween(new Date(time), now);
  if (days <= 0) return "Today";
  if (days === 1) return "Yesterday";
  if (days <= 6) return new Date(time).toLocaleDateString("en-US", { weekday: "long" });
  if (days <= 13) return "Last week";
  if (days <= 34) return Math.floor(days / 7) + " weeks ago";
  if (days <= 59) return "Last month";
  return Math.floor(days / 30) + " months ago";
}

export const OPENS_TOOLTIP =
  "Times Studio has read this app's record since it was created, your own included. It counts the read, not the app finishing loading — opening this app's sharing panel counts too.";

export function opensText(app: Pick<AppSummary, "tier" | "viewCount">): string | null {
  if (app.tier === "mife") return null;
  if (app.viewCount <= 0) return "Not opened yet";
  return app.viewCount + " open" + (app.viewCount === 1 ? "" : "s");
}

export function usageText(app: Pick<AppSummary, "usesCount" | "tier" | "viewCount">): string | null {
  if (app.usesCount === null) return opensText(app);
  if (app.usesCount <= 0) return "Nobody has said they use this yet";
  if (app.usesCount === 1) return "1 person says they use this";
  return app.usesCount + " people say they use this";
}

/** The gateway's own words when it sent any, else the operation's fallback. */
export function errorText(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : "";
  return message !== "" && !/^gateway error: \d{3}$/.test(message) ? message : fallback;
}

const MAX_PROMPT_LENGTH = 2000;

export function chatPromptLink(prompt: string): string {
  const text = prompt.trim().slice(0, MAX_PROMPT_LENGTH);
  return text === "" ? "/" : "/?q=" + encodeURIComponent(text);
}

export const BUILD_PROMPT =
  "Build me a small Orvia app. Ask me what it should do, then publish it with apps_publish_artifact.";
