import { describe, expect, it } from "vitest";
import { bulkAction, emptyLensText, inLens, lensExplanation } from "./lenses";
import { row } from "./testing/fixtures";

const catalogue = [
  row("jira_create_issue", { tier: "write" }),
  row("jira_search_issues", { tier: "read" }),
  row("rovo_search", { tier: "unclassified" }),
  row("slack_post_message", { tier: "write", irreversible: true }),
];

describe("lenses", () => {
  it("counts unclassified tools and irreversible writes in the explanations, singular for one", () => {
    expect(lensExplanation("read", catalogue, true)).toBe(
      "Declared read-only by the system that owns them. The 1 unclassified tool is not a read, and nothing set here touches them.",
    );
    expect(lensExplanation("write", catalogue, true)).toBe(
      "Declared as changing something. 1 of these are irreversible and always ask regardless of what you set. The 1 unclassified tool carries no declaration and is not included.",
    );
    const twoUnclassified = [...catalogue, row("kapa_ask", { tier: "unclassified" })];
    expect(lensExplanation("write", twoUnclassified, false)).toBe(
      "Declared as changing something. This API build does not report which of these are irreversible, so some will still pause for your OK whatever you set here. The 2 unclassified tools carry no declaration and are not included.",
    );
    expect(lensExplanation("irreversible", catalogue, true)).toBe(
      "A facet of writes, not a fourth bucket — these 1 are counted in the 2 writes above. Ask is the floor: a connector rule cannot lift it, and an individual allow lapses after 30 days.",
    );
  });

  it("offers bulk staging only on tools that are not irreversible", () => {
    expect(bulkAction("write", catalogue)).toEqual({ label: "Deny all 1 writes", effect: "deny", toolNames: ["jira_create_issue"] });
    expect(bulkAction("unclassified", catalogue)?.label).toBe("Ask before all 1 unclassified tools");
    expect(bulkAction("write", [catalogue[3]!])).toBeNull();
    expect(bulkAction("all", catalogue)).toBeNull();
    expect(catalogue.filter((tool) => inLens(tool, "irreversible")).map((tool) => tool.name)).toEqual(["slack_post_message"]);
  });

  it("names the lens in the empty text", () => {
    expect(emptyLensText("unclassified", 1)).toBe(
      "The catalog loaded — 1 tool is here, none of them unclassified. Switch the lens above to see the rest.",
    );
    expect(emptyLensText("read", 3)).toBe(
      "The catalog loaded — 3 tools are here, none of them reads. Switch the lens above to see the rest.",
    );
  });
});
