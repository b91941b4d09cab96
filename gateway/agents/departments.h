#pragma once

#include <span>
#include <string_view>

namespace orvia::gateway::agents {

struct Department {
  std::string_view slug;
  std::string_view label;
};

// The departments agents can be filed under for discovery.
std::span<const Department> departments();
bool is_department(std::string_view slug);

}  // namespace orvia::gateway::agents
