import { artDescription } from "@orvia-studio/art-description";
import { GatewayAuthError } from "@orvia-studio/sdk";
import { readSkillFile } from "@orvia-studio/skill-file";
import type { SkillsDeps } from "./deps";

const ART_PRESET = "skills";

/**
 * Draws art for a skill's file (or the typed direction) and stores it on the skill. A failed drawing
 * and a failed save say which step failed; a signed-out session stays what it is.
 */
export async function drawSkillArt(deps: Pick<SkillsDeps, "images" | "skills">, skillId: string, content: string, direction = "") {
  const { name, description, body } = readSkillFile(content);
  let imageId: string;
  try {
    imageId = await deps.images.generateImage(ART_PRESET, artDescription({ name, description, instructions: body, direction }));
  } catch (error) {
    throw error instanceof GatewayAuthError ? error : new Error("Could not generate new art. Try again.");
  }
  try {
    await deps.skills.updateSkill(skillId, { iconImageId: imageId });
  } catch (error) {
    throw error instanceof GatewayAuthError ? error : new Error("Could not save the art.");
  }
}
