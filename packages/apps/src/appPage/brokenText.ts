import type { BrokenReport } from "../client/appSummary";
import { pageDate } from "./dock/pageDate";

export function brokenBody(report: Pick<BrokenReport, "since">): string {
  const since = pageDate(report.since);
  const seen =
    since === "" ? "Everyone who has opened it has got a blank panel." : "Every person who has opened it since " + since + " got a blank panel.";
  return seen + " " + "Orvia found the problem in the app’s own code and can fix it in chat.";
}

/** Where the app fails: file and line, then the message; any part may be missing. */
export function brokenLocation(report: Pick<BrokenReport, "file" | "line" | "message">): string {
  const place = [report.file.trim(), report.line === null ? "" : "line " + report.line].filter((part) => part !== "").join(" · ");
  const message = report.message.trim();
  if (place === "") return message;
  return message === "" ? place : place + " — " + message;
}

export function brokenBystanderText(ownerName: string | null): string {
  const owner = ownerName?.trim() ?? "";
  return "Nothing you did caused this, and there is nothing you can do to fix it from here." + (owner === "" ? "" : " " + owner + " built it, and can put it right in chat.");
}
