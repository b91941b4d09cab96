import { GatewayAuthError } from "@orvia-studio/sdk";
import { beforeEach, describe, expect, it } from "vitest";
import { createSkillsClient } from "./skillsClient";

interface Sent {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

function setup(reply: Response) {
  const sent: Sent[] = [];
  const client = createSkillsClient({
    gatewayBaseUrl: "https://gw.example/",
    getToken: () => "tok",
    fetchImpl: async (url, init = {}) => {
      sent.push({
        url,
        method: init.method ?? "GET",
        headers: { ...(init.headers as Record<string, string>) },
        body: typeof init.body === "string" ? JSON.parse(init.body) : undefined,
      });
      return reply.clone();
    },
  });
  return { client, sent };
}

const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });
const skill = { skillId: "s1", name: "n", description: "d", content: "c", visibility: "org", installCount: 2 };

beforeEach(() => sessionStorage.clear());

type Client = ReturnType<typeof createSkillsClient>;

describe("createSkillsClient", () => {
  it.each<[string, (c: Client) => Promise<unknown>, string, string, unknown]>([
    ["listSkills", (c) => c.listSkills(), "GET", "/chat/skills", undefined],
    ["listCatalog", (c) => c.listCatalog(), "GET", "/chat/skills/catalog", undefined],
    ["getSkill", (c) => c.getSkill("a/b"), "GET", "/chat/skills/a%2Fb", undefined],
    ["createSkill", (c) => c.createSkill("x", null), "POST", "/chat/skills", { content: "x" }],
    ["createSkill with departments", (c) => c.createSkill("x", ["ops"]), "POST", "/chat/skills", { content: "x", departments: ["ops"] }],
    ["updateSkill", (c) => c.updateSkill("s1", { iconImageId: null }), "PATCH", "/chat/skills/s1", { iconImageId: null }],
    ["publishSkill", (c) => c.publishSkill("s1"), "POST", "/chat/skills/s1/publish", { visibility: "org" }],
    ["unpublishSkill", (c) => c.unpublishSkill("s1"), "DELETE", "/chat/skills/s1/publish", undefined],
    ["installSkill", (c) => c.installSkill("s1"), "POST", "/chat/skills/s1/install", undefined],
    ["uninstallSkill", (c) => c.uninstallSkill("s1"), "DELETE", "/chat/skills/s1/install", undefined],
    ["deleteSkill", (c) => c.deleteSkill("s1"), "DELETE", "/chat/skills/s1", undefined],
  ])("%s", async (_, call, method, path, body) => {
    const { client, sent } = setup(json(200, { skill, skills: [skill] }));
    await call(client);
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ url: "https://gw.example" + path, method, body });
    expect(sent[0]?.headers["Authorization"]).toBe("Bearer tok");
    expect(sent[0]?.headers["X-Orvia-Session-Id"]).toMatch(/^[0-9a-f-]{36}$/);
    expect(sent[0]?.headers["Content-Type"]).toBe(body === undefined ? undefined : "application/json");
  });

  it.each([
    [new Response(null, { status: 401 }), GatewayAuthError, "unauthorized"],
    [json(409, { error: "another skill is already called x", code: "name_taken" }), Error, "another skill is already called x"],
    [new Response("oops", { status: 502 }), Error, "skills error: 502"],
  ])("a refusal %#", async (reply, kind, message) => {
    const { client } = setup(reply);
    const failure = client.createSkill("x", null);
    await expect(failure).rejects.toBeInstanceOf(kind);
    await expect(failure).rejects.toThrow(message);
  });

  it("keeps the rows it can read and the departments that have a slug", async () => {
    const { client } = setup(json(200, { skills: [skill, { name: "no id" }, null] }));
    expect((await client.listSkills()).map((s) => s.skillId)).toEqual(["s1"]);
    const departments = setup(json(200, { departments: [{ slug: "ops", label: "Operations" }, { label: "none" }, { slug: "hr" }] }));
    expect(await departments.client.listDepartments()).toEqual([
      { slug: "ops", label: "Operations" },
      { slug: "hr", label: "hr" },
    ]);
  });

  it("refuses ids that would leave the skill's path", async () => {
    const { client, sent } = setup(json(200, { skill }));
    await expect(client.getSkill("..")).rejects.toThrow("invalid path segment");
    expect(sent).toHaveLength(0);
  });
});
