#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvia::gateway::skills {

inline constexpr std::size_t kMaxNameLength = 64;
inline constexpr std::size_t kMaxDescriptionLength = 1024;
inline constexpr std::size_t kMaxContentBytes = 100000;

// Why a name cannot be a skill's name, or nothing when it can: lowercase letters, digits and
// single inner hyphens, 1 to 64 characters.
std::optional<std::string> name_problem(std::string_view name);

// Why a description cannot be a skill's, or nothing when it can: 1 to 1024 characters.
std::optional<std::string> description_problem(std::string_view description);

}  // namespace orvia::gateway::skills
