#pragma once

#include <optional>
#include <string>

#include "http/responses.h"
#include "store/database.h"

namespace orvia::gateway::routes::access_request_store {

// What someone who cannot open the app may still learn about it, to ask for access: `name`,
// `description`, `ownerName` (when the directory has one) and `requested`; nothing when no app
// has that id.
std::optional<http::Json> preview(store::Database& db, const std::string& app_id,
                                  const std::string& oid);
// Asks once: asking again keeps the first request's time.
void add(store::Database& db, const std::string& app_id, const std::string& oid,
         const std::string& now);
bool has_asked(store::Database& db, const std::string& app_id, const std::string& oid);
// Withdrawn once the person is let in.
void clear(store::Database& db, const std::string& app_id, const std::string& oid);
// Pending requests, oldest first: `{oid, name?, requestedAt}`, only of people who still cannot
// open the app.
http::Json pending(store::Database& db, const std::string& app_id);

}  // namespace orvia::gateway::routes::access_request_store
