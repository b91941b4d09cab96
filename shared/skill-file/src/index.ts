export { otherFrontMatterKeys, readSkillFile, writeSkillFile } from "./skillFile";
export type { SkillFile } from "./skillFile";
