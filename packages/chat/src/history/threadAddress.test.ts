import { describe, expect, it } from "vitest";
import { parseAgentRunQuery, parseThreadPath, threadPath } from "./threadAddress";

describe("parseThreadPath", () => {
  it.each([
    ["/c/abc", "abc"],
    ["/c/abc/", "abc"],
    ["/c/abc///", "abc"],
    ["/c/a%20b%C3%A9", "a bé"],
    ["/", null],
    ["/c", null],
    ["/c/", null],
    ["/c//", null],
    ["/chat/abc", null],
    ["/x/c/abc", null],
    ["/c/abc/def", null],
    ["/c/abc%2Fdef", null],
    ["/c/abc%5Cdef", null],
    ["/c/abc%3Fq", null],
    ["/c/abc%23top", null],
    ["/c/%E0%A4%A", null],
    ["/c/%zz", null],
  ])("%s → %s", (pathname, expected) => {
    expect(parseThreadPath(pathname)).toBe(expected);
  });

  it.each(["abc", "a b/c?d#e", "ünï%code"])("threadPath(%s) encodes the id as one segment", (id) => {
    const path = threadPath(id);
    expect(path.slice("/c/".length)).not.toMatch(/[/?#]/);
    expect(decodeURIComponent(path.slice("/c/".length))).toBe(id);
  });

  it("reads back what threadPath writes", () => {
    expect(parseThreadPath(threadPath("3f1c 2e%"))).toBe("3f1c 2e%");
  });
});

describe("parseAgentRunQuery", () => {
  it.each([
    ["?from=agent-run&agent=a1&run=r1&name=Daily%20digest", { agentId: "a1", runId: "r1", name: "Daily digest" }],
    ["?from=agent-run&agent=a1&run=r1", { agentId: "a1", runId: "r1" }],
    ["from=agent-run&agent=a1&run=r1&name=", { agentId: "a1", runId: "r1" }],
    ["?from=agent-run&agent=a1", null],
    ["?from=agent-run&run=r1", null],
    ["?from=agent-run&agent=&run=r1", null],
    ["?from=inbox&agent=a1&run=r1", null],
    ["?agent=a1&run=r1", null],
    ["", null],
  ])("%s", (search, expected) => {
    expect(parseAgentRunQuery(search)).toEqual(expected);
  });
});
