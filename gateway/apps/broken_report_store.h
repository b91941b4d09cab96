#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.h"

namespace orvia::gateway::routes::broken_report_store {

// That an app fails to load for everyone who opens it, and where. The local gateway sees no load
// failures of its own, so only test control sets one. File and message come from the app's own
// code: they are plain text to whoever shows them.
struct BrokenReport {
  std::optional<std::string> since;
  std::optional<std::string> file;
  std::optional<std::int64_t> line;
  std::optional<std::string> message;
};

std::optional<BrokenReport> read(store::Database& db, const std::string& app_id);
void set(store::Database& db, const std::string& app_id, const BrokenReport& report);
void clear(store::Database& db, const std::string& app_id);

}  // namespace orvia::gateway::routes::broken_report_store
