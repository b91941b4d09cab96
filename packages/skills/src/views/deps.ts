import type { SkillsClient } from "../client/skillsClient";

/** What the skills pages are given: built once per page load in main.tsx, fakes in tests. */
export interface SkillsDeps {
  gatewayBaseUrl: string;
  auth: { isAuthenticated(): boolean };
  skills: SkillsClient;
  bounce: () => void;
}
