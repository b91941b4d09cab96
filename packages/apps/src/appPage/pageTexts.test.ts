import { describe, expect, it } from "vitest";
import { detailFixture } from "../testing/appFixture";
import { allowedText } from "./allowedText";
import { audienceOf } from "./dock/audience";
import { brokenBody, brokenBystanderText, brokenLocation } from "./brokenText";
import { confirmHint, confirmLabel, descriptionExcess } from "./createdText";
import { askedText, askLabel, askNote, noAccessTitle, ownerWords } from "./noAccessText";
import { pageDate } from "./dock/pageDate";

describe("no-access wording", () => {
  it.each([
    ["  dana   de la Cruz ", "dana   de la Cruz", "dana", "DD"],
    ["Ōmi", "Ōmi", "Ōmi", "Ō"],
    ["   ", "", "", "—"],
  ])("owner %j", (name, owner, firstName, initials) => {
    expect(ownerWords(name)).toEqual({ owner, firstName, initials });
  });

  it("names the owner when known and falls back to neutral words when not", () => {
    const dana = ownerWords("Dana Ruiz");
    const nobody = ownerWords("");
    expect([noAccessTitle(dana), askLabel(dana), askedText(dana), askNote(dana)]).toEqual([
      "Dana Ruiz hasn’t given anyone access to this app yet",
      "Ask Dana for access",
      "You have asked. Dana has one message with your name and this app, and one tap on it lets you in.",
      "Dana gets one message with your name and the app you asked about. One tap on it lets you in.",
    ]);
    expect([noAccessTitle(nobody), askLabel(nobody), askedText(nobody), askNote(nobody)]).toEqual([
      "Nobody has been given access to this app yet",
      "Ask for access",
      "You have asked. They have one message with your name and this app, and one tap on it lets you in.",
      "The owner gets one message with your name and the app you asked about. One tap on it lets you in.",
    ]);
  });
});

describe("page dates", () => {
  it.each([
    [new Date(2026, 2, 5, 23, 59).toISOString(), "2026-03-05"],
    ["1970-01-01T00:00:00Z", ""],
    ["1969-06-01T00:00:00Z", ""],
    ["not a date", ""],
    ["", ""],
  ])("%s", (iso, shown) => {
    expect(pageDate(iso)).toBe(shown);
  });
});

describe("broken-for-everyone wording", () => {
  it.each([
    [{ file: "app.js", line: 12, message: "x is not defined" }, "app.js · line 12 — x is not defined"],
    [{ file: "app.js", line: null, message: "" }, "app.js"],
    [{ file: "", line: 7, message: "boom" }, "line 7 — boom"],
    [{ file: "", line: null, message: "boom" }, "boom"],
    [{ file: "", line: null, message: "" }, ""],
  ])("location %j", (report, line) => {
    expect(brokenLocation(report)).toBe(line);
  });

  it("dates the failure only when the date is valid, and names the owner to bystanders when known", () => {
    expect(brokenBody({ since: new Date(2026, 11, 30, 12).toISOString() })).toBe(
      "Every person who has opened it since 2026-12-30 got a blank panel. Orvia found the problem in the app’s own code and can fix it in chat.",
    );
    expect(brokenBody({ since: "" })).toMatch(/^Everyone who has opened it has got a blank panel\. Orvia found/);
    expect(brokenBystanderText("Dana Ruiz")).toBe(
      "Nothing you did caused this, and there is nothing you can do to fix it from here. Dana Ruiz built it, and can put it right in chat.",
    );
    expect(brokenBystanderText(null)).toBe("Nothing you did caused this, and there is nothing you can do to fix it from here.");
  });
});

describe("allowed notice", () => {
  it.each([
    [[], "You allowed it. Reload for the app to use it."],
    [["Jira"], "You allowed Jira. Reload for the app to use it."],
    [["Jira", "Slack"], "You allowed Jira and Slack. Reload for the app to use it."],
    [["Jira", "Slack", "Orvia AI"], "You allowed Jira, Slack and Orvia AI. Reload for the app to use it."],
  ])("%j", (systems, text) => {
    expect(allowedText(systems)).toBe(text);
  });
});

describe("audience", () => {
  const person = (oid: string) => ({ oid, role: "viewer", principalType: "user" });
  it.each<[string, Record<string, unknown>, Record<string, unknown>, unknown]>([
    ["org is everyone, whoever asks", { visibility: "org" }, { callerRole: "viewer" }, { kind: "everyone" }],
    ["the owner of a private app with nobody added", { visibility: "private" }, {}, { kind: "people", count: 0 }],
    ["the owner counts the people added", { visibility: "shared" }, { members: [person("a"), person("b")] }, { kind: "people", count: 2 }],
    ["an editor cannot count", { visibility: "shared" }, { callerRole: "editor", members: [person("a")] }, { kind: "unknown" }],
    ["a member that is not a person", { visibility: "shared" }, { members: [person("a"), { oid: "g", role: "viewer", principalType: "group" }] }, { kind: "unknown" }],
    ["a member of no stated kind", { visibility: "private" }, { members: [{ oid: "a", role: "viewer" }] }, { kind: "unknown" }],
    ["a visibility this build does not know", { visibility: "tenant" }, {}, { kind: "unknown" }],
  ])("%s", (_, app, rest, audience) => {
    expect(audienceOf(detailFixture(app, rest))).toEqual(audience);
  });
});

describe("creation card confirm", () => {
  it.each([
    [null, false, false, "Save it", "Pick one to carry on"],
    ["everyone", false, false, "Put it in the Apps list", "You can change this any time"],
    ["only-me", false, false, "Save it, just for me", "You can change this any time"],
    ["only-me", true, false, "Saving…", "You can change this any time"],
    [null, false, true, "Save it", "Who can open it changed while you were here — pick again"],
  ] as const)("choice %s, saving %s, changed outside %s", (choice, saving, changed, label, hint) => {
    expect(confirmLabel(choice, saving)).toBe(label);
    expect(confirmHint(choice, changed)).toBe(hint);
  });

  it("counts the excess only past 2000 characters", () => {
    expect(descriptionExcess("x".repeat(2000))).toBeNull();
    expect(descriptionExcess("x".repeat(2003))).toBe("That line is 3 characters too long.");
  });
});
