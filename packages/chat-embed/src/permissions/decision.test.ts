import { describe, expect, it } from "vitest";
import type { ApprovalMode } from "../client";
import { decide } from "./decision";
import { savedRuleBook } from "./ruleBook";
import { row } from "./testing/fixtures";
import type { ConnectorRule, Effect, ToolRow } from "./types";

const rule = (capability: ConnectorRule["capability"], effect: Effect, connector = "atlassian"): ConnectorRule => ({
  connector,
  capability,
  effect,
});

const sendMail = row("ms_send_mail", { tier: "write", irreversible: true, connector: "microsoft" });

describe("decide", () => {
  it.each<[string, ToolRow, Effect | null, ConnectorRule[], ApprovalMode, object]>([
    [
      "own deny wins over an allow rule",
      row("jira_search"),
      "deny",
      [rule("all", "allow")],
      "all",
      { level: 1, effect: "deny", why: "you set this · deny", detail: "your tool setting wins · hidden from the model, still listed here" },
    ],
    [
      "saved allow with an expiry",
      { ...sendMail, setting: "allow", expiresAt: "2027-01-01T00:00:00Z" },
      "allow",
      [],
      "ask",
      { level: 1, effect: "allow", detail: "a time-limited grant, because this tool is irreversible" },
    ],
    [
      "own ask",
      row("jira_search"),
      "ask",
      [],
      "all",
      { level: 1, effect: "ask", why: "you set this · ask", detail: "your tool setting wins" },
    ],
    [
      "irreversible under write + allow stays at the floor",
      sendMail,
      null,
      [rule("write", "allow", "microsoft")],
      "all",
      { level: 2, effect: "ask", why: "always asks · irreversible", detail: "the floor. A connector rule cannot lift it." },
    ],
    [
      "irreversible under write + deny follows the rule",
      sendMail,
      null,
      [rule("write", "deny", "microsoft")],
      "all",
      { level: 3, effect: "deny", why: "following Microsoft 365 · writes → deny", detail: "a connector rule" },
    ],
    [
      "irreversible with no rule under full access",
      sendMail,
      null,
      [],
      "all",
      { level: 2, effect: "ask" },
    ],
    [
      "all + allow covers a read",
      row("jira_search"),
      null,
      [rule("all", "allow")],
      "ask",
      { level: 3, effect: "allow", why: "following Atlassian · all tools → allow" },
    ],
    [
      "all + allow leaves unclassified at the mode",
      row("rovo_search", { tier: "unclassified" }),
      null,
      [rule("all", "allow")],
      "ask",
      { level: 4, effect: "ask", why: "following the conversation mode", detail: "asks first · no connector rule set" },
    ],
    [
      "all + deny does cover unclassified",
      row("rovo_search", { tier: "unclassified" }),
      null,
      [rule("all", "deny")],
      "all",
      { level: 3, effect: "deny", why: "following Atlassian · all tools → deny" },
    ],
    [
      "the exact capability beats the all rule",
      row("jira_search"),
      null,
      [rule("all", "deny"), rule("read", "ask")],
      "all",
      { level: 3, effect: "ask", why: "following Atlassian · reads → ask" },
    ],
    [
      "a rule of another connector does not apply",
      row("jira_search"),
      null,
      [rule("all", "deny", "slack")],
      "reads",
      { level: 4, effect: "allow", detail: "runs without asking · no connector rule set" },
    ],
    [
      "mode reads still asks before writes",
      row("jira_create", { tier: "write" }),
      null,
      [],
      "reads",
      { level: 4, effect: "ask" },
    ],
    [
      "mode all allows unclassified",
      row("rovo_search", { tier: "unclassified" }),
      null,
      [],
      "all",
      { level: 4, effect: "allow" },
    ],
  ])("%s", (_case, tool, own, rules, mode, expected) => {
    expect(decide(tool, own, savedRuleBook(rules), mode)).toMatchObject(expected);
  });
});
