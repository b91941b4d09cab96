/*
 * Checks storage and action names against fixed lengths and ASCII character sets, without changing
 * them.
 */
#include "apps/names.h"

#include <algorithm>

namespace orvia::gateway::routes {

namespace {

bool lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

bool is_storage_name(std::string_view name) {
  // The emptiness test must precede front(). So "a.b-1" passes, while ".a" and "A" fail.
  return !name.empty() && name.size() <= 128 && lower_or_digit(name.front()) &&
         std::ranges::all_of(
             name, [](char c) { return lower_or_digit(c) || c == '.' || c == '_' || c == '-'; });
}

bool is_action_name(std::string_view name) {
  // Stricter than storage names: "1st" and "a-b" fail here.
  return !name.empty() && name.size() <= 64 && name.front() >= 'a' && name.front() <= 'z' &&
         std::ranges::all_of(name, [](char c) { return lower_or_digit(c) || c == '_'; });
}

}  // namespace orvia::gateway::routes
