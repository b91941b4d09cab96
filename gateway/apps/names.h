#pragma once

#include <string_view>

namespace orvia::gateway::routes {

// App-data collections and keys, and app ids: [a-z0-9][a-z0-9._-]{0,127}.
bool is_storage_name(std::string_view name);

// Tool and usage-action names: [a-z][a-z0-9_]{0,63}.
bool is_action_name(std::string_view name);

}  // namespace orvia::gateway::routes
