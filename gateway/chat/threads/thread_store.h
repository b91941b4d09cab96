#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.h"

namespace orvia::gateway::chat {

using Json = nlohmann::ordered_json;

struct ThreadRow {
  std::string id;
  std::string owner_oid;
  std::optional<std::string> title;
  std::optional<std::string> agent_id;
  std::optional<std::string> approval_mode;
  std::optional<std::string> purpose;
  std::string created_at;
};

// The thread when it exists and belongs to `owner_oid`; callers hold the database lock.
std::optional<ThreadRow> load_thread(store::Database& db, std::string_view id,
                                     std::string_view owner_oid);
Json thread_json(const ThreadRow& row);
void insert_thread(store::Database& db, const ThreadRow& row);

Json load_messages(store::Database& db, std::string_view thread_id);
std::optional<Json> load_message(store::Database& db, std::string_view message_id);
std::optional<Json> last_message(store::Database& db, std::string_view thread_id);
void insert_message(store::Database& db, std::string_view thread_id, const Json& message,
                    std::string_view created_at);
void update_message(store::Database& db, const Json& message);
void set_thread_title(store::Database& db, std::string_view thread_id, std::string_view title);

// Runs of whitespace and control characters collapsed to one space, trimmed and cut to 80
// characters; empty when nothing is left.
std::string normalise_title(std::string_view text);

}  // namespace orvia::gateway::chat
