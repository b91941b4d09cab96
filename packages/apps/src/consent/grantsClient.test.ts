import { describe, expect, it } from "vitest";
import { createGrantsClient } from "./grantsClient";

const APP = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a11";

// A gateway that merges on POST and clears on DELETE, as the real one does; it can fail one method.
function mergingGateway(held: string[], failing?: string) {
  const grants = new Set(held);
  const calls: string[] = [];
  return {
    calls,
    held: () => [...grants].sort(),
    async requestJson<T>(method: string, path: string, body?: unknown): Promise<T> {
      calls.push(`${method} ${path}`);
      if (method === failing) throw new Error("gateway down");
      if (method === "POST") for (const name of (body as { tools: string[] }).tools) grants.add(name);
      if (method === "DELETE") grants.clear();
      return { grants: [...grants].sort() } as T;
    },
  };
}

describe("grants client: saving the permissions sheet", () => {
  it.each([
    ["only additions are one POST", ["a_x"], ["a_x", "b_y"], ["POST"], ["a_x", "b_y"]],
    ["an unticked grant is cleared, then the ticked set sent", ["a_x", "b_y"], ["b_y"], ["DELETE", "POST"], ["b_y"]],
    ["unticking everything only clears", ["a_x"], [], ["DELETE"], []],
    ["no change still sends the ticked set", ["a_x"], ["a_x"], ["POST"], ["a_x"]],
  ])("%s", async (_, before, ticked, methods, after) => {
    const gateway = mergingGateway(before);
    await expect(createGrantsClient(gateway).saveGrants(APP, before, ticked)).resolves.toEqual(after);
    expect(gateway.calls).toEqual(methods.map((method) => `${method} /api/apps/${APP}/grants`));
    expect(gateway.held()).toEqual(after);
  });

  it("leaves fewer grants, never more, when the POST after the clear fails", async () => {
    const gateway = mergingGateway(["a_x", "b_y"], "POST");
    await expect(createGrantsClient(gateway).saveGrants(APP, ["a_x", "b_y"], ["b_y"])).rejects.toThrow("gateway down");
    expect(gateway.held()).toEqual([]);
  });

  it("reads only string names and refuses an id that is not one path segment", async () => {
    const client = createGrantsClient({ requestJson: async <T>() => ({ grants: ["a_x", 3, null, "llm:complete"] }) as T });
    await expect(client.getGrants(APP)).resolves.toEqual(["a_x", "llm:complete"]);
    await expect(client.getGrants("..")).rejects.toThrow();
  });
});

describe("grants client: the gateway's tool list", () => {
  it("keeps what each tool says about itself and drops what it cannot read", async () => {
    const tools = [
      { name: "jira_search_issues", title: "Search Jira", description: "Finds issues.", tier: "read", connector: "atlassian" },
      { name: "rovo_search", tier: "unclassified", destructive: "yes", readOnly: true },
      { title: "no name" },
      "slack_post",
    ];
    const client = createGrantsClient({ requestJson: async <T>() => ({ tools }) as T });
    await expect(client.listGatewayTools()).resolves.toEqual([
      { name: "jira_search_issues", title: "Search Jira", description: "Finds issues.", tier: "read" },
      { name: "rovo_search", readOnly: true },
    ]);
    const empty = createGrantsClient({ requestJson: async <T>() => ({ tools: "none" }) as T });
    await expect(empty.listGatewayTools()).resolves.toEqual([]);
  });
});
