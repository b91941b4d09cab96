/*
 * Checks a skill's name and description against fixed rules, giving the first broken rule as text
 * or nothing when all hold.
 */
#include "skills/skill_rules.h"

#include <algorithm>

namespace orvia::gateway::skills {

std::optional<std::string> name_problem(std::string_view name) {
  const auto allowed = [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
  };
  // The empty check matters twice: all_of is true for an empty name, and front() and back() below
  // need a character.
  if (name.empty() || !std::ranges::all_of(name, allowed)) {
    return "the name must be lowercase letters, numbers and hyphens, without spaces";
  }
  if (name.find("--") != std::string_view::npos || name.front() == '-' || name.back() == '-') {
    return "the name must not have double hyphens or start or end with one";
  }
  if (name.size() > kMaxNameLength) return "the name must be at most 64 characters";
  return std::nullopt;
}

std::optional<std::string> description_problem(std::string_view description) {
  if (description.empty()) return "the front matter needs a description";
  // Code points: never more than the studio's UTF-16 count, so what its form allows passes here.
  const auto code_points = std::ranges::count_if(
      description, [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so é, stored as C3
  // A9, counts once.
  if (static_cast<std::size_t>(code_points) > kMaxDescriptionLength) {
    return "the description must be at most 1024 characters";
  }
  return std::nullopt;
}

}  // namespace orvia::gateway::skills
