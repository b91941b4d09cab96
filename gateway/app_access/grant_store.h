#pragma once

#include <set>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvia::gateway::routes::grant_store {

// The capabilities one person approved for one app, sorted by name.
std::vector<std::string> grants(store::Database& db, const std::string& app_id,
                                const std::string& oid);
// Adds to what the person already approved; a name held already stays as it is.
void add(store::Database& db, const std::string& app_id, const std::string& oid,
         const std::set<std::string>& capabilities);
void clear(store::Database& db, const std::string& app_id, const std::string& oid);

// What an app's stored manifest lets a person approve: its tools, "llm:complete" with the model,
// "data:editors" when its editors may read saved data. Nothing without a manifest.
std::set<std::string> grantable(store::Database& db, const std::string& app_id);

}  // namespace orvia::gateway::routes::grant_store
