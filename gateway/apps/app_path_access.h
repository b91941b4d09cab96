#pragma once

#include <optional>
#include <string>

#include "apps/app_store.h"
#include "http/router.h"

namespace orvia::gateway::routes {

// Why a caller may not do something with an app: the status and the `error` text they see.
struct AppRefusal {
  int status;
  std::string message;
};

// The refusal for a caller holding `held` where `needed` is asked, or nothing when they hold
// enough. Holding nothing is 404, exactly as for a missing app, so ids cannot be probed; holding
// too little is 403.
std::optional<AppRefusal> role_refusal(app_store::Role held, app_store::Role needed);

// A missing app and one the caller may not see answer alike, so ids cannot be probed.
void no_app_access(http::Call& call);

// The caller's role on the app of that id; none for anything that is not a UUID.
app_store::Role role_on(http::Call& call, const std::string& app_id);

// The app id of the path when the caller holds at least `needed` on it; otherwise answers the call
// with the refusal and gives nothing. The caller holds the store's lock.
std::optional<std::string> app_for(http::Call& call, app_store::Role needed);

}  // namespace orvia::gateway::routes
