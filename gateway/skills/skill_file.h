#pragma once

#include <string>
#include <string_view>

namespace orvia::gateway::skills {

// What a SKILL.md says about itself: the name and description of its front matter and the
// Markdown after it. The studio reads the same files with the same rules; both run
// tests/cases/skill-front-matter.json.
struct SkillFile {
  std::string name;
  std::string description;
  std::string body;
};

SkillFile read_skill_file(std::string_view text);

}  // namespace orvia::gateway::skills
