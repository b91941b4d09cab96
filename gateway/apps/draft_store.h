#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/app_files.h"
#include "store/database.h"

namespace orvia::gateway::routes::draft_store {

inline constexpr std::string_view kNoDraftError = "this app has no draft";

// An app's unpublished changes: one set of files that only its owner and editors see. The
// revision counts the saves since the draft began (1 for the first), so it starts again at 1
// once the draft is published or thrown away.
struct Draft {
  std::int64_t revision = 0;
  // A fresh random segment of every revision's file address: the artifact origin reads no
  // credentials, and viewers know the app's id, so the revision alone would let them read it.
  std::string address_key;
  std::string updated_by;
  std::string updated_at;
};

std::optional<Draft> read(store::Database& db, const std::string& app_id);
std::vector<AppFile> files(store::Database& db, const std::string& app_id);

// Replaces the draft's files, starting a draft when there is none; answers the new revision.
std::int64_t write(store::Database& db, const std::string& app_id,
                   const std::vector<AppFile>& files, const std::string& oid,
                   const std::string& now);
void discard(store::Database& db, const std::string& app_id);
// Saves the draft's files as the app's next version by `oid` and ends the draft; answers the new
// version, or nothing when there is no draft.
std::optional<std::int64_t> publish(store::Database& db, const std::string& app_id,
                                    const std::string& oid, const std::string& now);

}  // namespace orvia::gateway::routes::draft_store
