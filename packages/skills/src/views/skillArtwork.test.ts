import { expect, it, vi } from "vitest";
import type { SkillsClient } from "../client/skillsClient";
import { drawSkillArt } from "./skillArtwork";

const CONTENT = '---\nname: cycle-count\ndescription: "Use when counts differ"\n---\n\n1. Recount\n';

function deps(generate: () => Promise<string>, update: () => Promise<unknown>) {
  return {
    images: { generateImage: vi.fn(generate), imageUrl: (id: string) => id },
    skills: { updateSkill: vi.fn(update) } as unknown as SkillsClient,
  };
}

it("draws from the file's name, description and steps, or the direction, and stores the image on the skill", async () => {
  const d = deps(async () => "img-1", async () => ({}));
  await drawSkillArt(d, "s1", CONTENT);
  await drawSkillArt(d, "s1", CONTENT, "a brass scale");
  expect(d.images.generateImage.mock.calls).toEqual([
    ["skills", "cycle-count — Use when counts differ — Recount"],
    ["skills", "cycle-count — a brass scale"],
  ]);
  expect(d.skills.updateSkill).toHaveBeenCalledWith("s1", { iconImageId: "img-1" });
});

it.each([
  ["the drawing", deps(async () => Promise.reject(new Error("500")), async () => ({})), "Could not generate new art. Try again."],
  ["the save", deps(async () => "img-1", async () => Promise.reject(new Error("500"))), "Could not save the art."],
])("a failure of %s says so", async (_, d, message) => {
  await expect(drawSkillArt(d, "s1", CONTENT)).rejects.toThrow(message);
});
