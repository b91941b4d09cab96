#pragma once

#include <optional>
#include <string>

#include "apps/app_store.h"
#include "http/router.h"

namespace orvia::gateway::routes {

// A missing app and one the caller may not see answer alike, so ids cannot be probed.
void no_app_access(http::Call& call);

// The app id of the path when the caller holds at least `needed` on it; otherwise answers the call
// (`no_app_access`, or 403 for a role too low) and gives nothing. The caller holds the store's
// lock.
std::optional<std::string> app_for(http::Call& call, app_store::Role needed);

}  // namespace orvia::gateway::routes
