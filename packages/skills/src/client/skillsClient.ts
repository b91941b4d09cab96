import {
  gatewayRefusal,
  pathSegment,
  readJsonOrNull,
  sendGatewayRequest,
  type FetchLike,
  type GatewayRequest,
} from "@orvia-studio/sdk";
import { departmentsFromJson, skillFromJson, skillsFromJson, type Department, type Skill } from "./skillRecord";

export type ApprovalMode = "ask" | "reads" | "all";

export interface SkillPatch {
  content?: string;
  departments?: string[];
  iconImageId?: string | null;
}

export interface SkillsClientOptions {
  gatewayBaseUrl: string;
  getToken: () => string | null;
  fetchImpl?: FetchLike;
}

const refusalText = (status: number) => "skills error: " + status;

/** The skills and catalog endpoints, and the two thread calls the "Describe it" chat needs. */
export function createSkillsClient({ gatewayBaseUrl, getToken, fetchImpl }: SkillsClientOptions) {
  const connection = { gatewayBaseUrl, getToken, fetchImpl };

  async function send(request: GatewayRequest): Promise<unknown> {
    const response = await sendGatewayRequest(connection, request);
    if (!response.ok) throw await gatewayRefusal(response, refusalText);
    return response.status === 204 ? null : readJsonOrNull(response);
  }

  function single(body: unknown): Skill {
    const skill = skillFromJson(typeof body === "object" && body !== null ? (body as { skill?: unknown }).skill : null);
    if (!skill) throw new Error("skills error: the answer has no skill");
    return skill;
  }

  const one = (id: string) => `/chat/skills/${pathSegment(id)}`;

  return {
    listSkills: async () => skillsFromJson(await send({ method: "GET", path: "/chat/skills" })),
    listCatalog: async () => skillsFromJson(await send({ method: "GET", path: "/chat/skills/catalog" })),
    listDepartments: async (): Promise<Department[]> =>
      departmentsFromJson(await send({ method: "GET", path: "/chat/skills/departments" })),
    getSkill: async (id: string) => single(await send({ method: "GET", path: one(id) })),
    createSkill: async (content: string, departments: string[] | null) =>
      single(
        await send({
          method: "POST",
          path: "/chat/skills",
          json: departments === null ? { content } : { content, departments },
        }),
      ),
    updateSkill: async (id: string, patch: SkillPatch) => single(await send({ method: "PATCH", path: one(id), json: patch })),
    deleteSkill: async (id: string) => void (await send({ method: "DELETE", path: one(id) })),
    installSkill: async (id: string) => void (await send({ method: "POST", path: `${one(id)}/install` })),
    uninstallSkill: async (id: string) => void (await send({ method: "DELETE", path: `${one(id)}/install` })),
    publishSkill: async (id: string) =>
      single(await send({ method: "POST", path: `${one(id)}/publish`, json: { visibility: "org" } })),
    unpublishSkill: async (id: string) => single(await send({ method: "DELETE", path: `${one(id)}/publish` })),
    createAuthoringThread: async (approvalMode: ApprovalMode) => {
      const body = await send({ method: "POST", path: "/chat/threads", json: { title: "New skill", approvalMode } });
      const thread = typeof body === "object" && body !== null ? (body as { thread?: { id?: unknown } }).thread : null;
      if (typeof thread?.id !== "string") throw new Error("skills error: the answer has no thread");
      return { id: thread.id };
    },
    setThreadApprovalMode: async (threadId: string, approvalMode: ApprovalMode) =>
      void (await send({ method: "PATCH", path: `/chat/threads/${pathSegment(threadId)}`, json: { approvalMode } })),
  };
}

export type SkillsClient = ReturnType<typeof createSkillsClient>;
