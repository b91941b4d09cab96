import { describe, expect, it } from "vitest";
import type { Audience } from "./audience";
import { discardQuestion, draftSentence, publishLabel } from "./draftWording";

const QUESTION = "Throw away all the changes nobody else can see? The app goes back to what everyone else already opens.";

describe("draft wording", () => {
  it.each([
    [0, QUESTION],
    [1, QUESTION],
    [2, QUESTION + " 1 saved change is deleted with it."],
    [3, QUESTION + " 2 saved changes are deleted with it."],
  ])("asks about revision %i", (revision, question) => {
    expect(discardQuestion(revision)).toBe(question);
  });

  it.each<[Audience, string, string]>([
    [{ kind: "everyone" }, "Give everyone at Brinwell the changes", "Everyone at Brinwell is still opening the older one."],
    [{ kind: "unknown" }, "Give people the changes", "The people this is shared with are still opening the older one."],
    [{ kind: "people", count: 0 }, "Make these the changes anyone opens", "Nobody else can open this app yet."],
    [{ kind: "people", count: 1 }, "Give this 1 person the changes", "The people this is shared with are still opening the older one."],
    [{ kind: "people", count: 4 }, "Give these 4 people the changes", "The people this is shared with are still opening the older one."],
  ])("words publishing for %o", (audience, label, stillOpening) => {
    expect(publishLabel(audience)).toBe(label);
    expect(draftSentence("Ada Lindqvist", "2027-01-02", audience)).toBe(
      "There are changes nobody else can see. Changed by Ada Lindqvist on 2027-01-02. " + stillOpening,
    );
  });

  it("names someone with edit access until the author is known, and leaves out an unknown date", () => {
    expect(draftSentence(null, "", { kind: "everyone" })).toBe(
      "There are changes nobody else can see. Changed by someone with edit access. Everyone at Brinwell is still opening the older one.",
    );
  });
});
