import { GatewayAuthError } from "@orvia-studio/sdk";
import { cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import type { SkillsClient } from "../client/skillsClient";
import type { SkillsDeps } from "./deps";
import { SkillsApp } from "./SkillsApp";

afterEach(() => cleanup());

function depsWith(signedIn: boolean, listSkills: () => Promise<never[]>) {
  const skills = {
    listSkills: vi.fn(listSkills),
    listCatalog: vi.fn(async () => []),
    listDepartments: vi.fn(async () => []),
  } as unknown as SkillsClient;
  const deps: SkillsDeps = {
    gatewayBaseUrl: "https://gw.example",
    auth: { isAuthenticated: () => signedIn },
    skills,
    images: { generateImage: vi.fn(), imageUrl: (id: string) => `https://gw.example/api/images/${id}` },
    bounce: vi.fn(),
    chatSession: { baseUrl: "https://gw.example", getToken: () => "tok" },
    loadChatEmbed: () => Promise.reject(new Error("not in this test")),
  };
  return deps;
}

it.each([
  ["signed out at mount", false, async () => []],
  ["an unauthorized answer", true, async () => Promise.reject(new GatewayAuthError())],
] as const)("%s renders nothing and bounces to sign-in once", async (_, signedIn, listSkills) => {
  window.history.replaceState(null, "", "/skills");
  const deps = depsWith(signedIn, listSkills);
  const { container } = render(<SkillsApp deps={deps} sidebarSlot={null} />);
  await waitFor(() => expect(deps.bounce).toHaveBeenCalledOnce());
  expect(container.innerHTML).toBe("");
  expect(deps.skills.listSkills).toHaveBeenCalledTimes(signedIn ? 1 : 0);
});
