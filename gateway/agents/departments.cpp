/*
 * Keeps the fixed list of departments and tests whether a slug is in it, by exact match, so
 * "Sales" is refused where "sales" passes.
 */
#include "agents/departments.h"

#include <algorithm>
#include <array>

namespace orvia::gateway::agents {

namespace {

constexpr std::array<Department, 8> kDepartments = {{
    {"customer-success", "Customer Success"},
    {"engineering", "Engineering"},
    {"finance", "Finance"},
    {"legal", "Legal"},
    {"marketing", "Marketing"},
    {"people", "People"},
    {"product", "Product"},
    {"sales", "Sales"},
}};

}  // namespace

// The span points at static data and stays valid for the whole run.
std::span<const Department> departments() { return kDepartments; }

bool is_department(std::string_view slug) {
  return std::ranges::any_of(kDepartments, [&](const auto& d) { return d.slug == slug; });
}

}  // namespace orvia::gateway::agents
