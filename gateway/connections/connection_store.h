#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace orvia::gateway::connections {

struct ConnectionRow {
  std::string name, label, status, status_text, description, section;
  bool can_disconnect = false;
  std::optional<std::string> connect_verb, prerequisite;
  bool coming_soon = false;
  bool has_sign_in = false;
};

// Every statement on a person's provider connections. Callers hold the database lock.
std::vector<ConnectionRow> list_connections(store::Database& db, const std::string& oid);
std::optional<ConnectionRow> find_connection(store::Database& db, const std::string& oid,
                                             std::string_view name);
void set_status(store::Database& db, const std::string& oid, std::string_view name,
                std::string_view status, std::string_view status_text);
// A company-wide switch: the provider's state for every person.
void set_status_for_everyone(store::Database& db, std::string_view name, std::string_view status,
                             std::string_view status_text);
void save_provider_token(store::Database& db, const std::string& oid, std::string_view provider,
                         const std::string& sealed, const std::string& saved_at);
void forget_provider_token(store::Database& db, const std::string& oid, std::string_view provider);
std::optional<std::string> person_name(store::Database& db, const std::string& oid);

}  // namespace orvia::gateway::connections
