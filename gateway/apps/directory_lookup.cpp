/*
 * Answers a directory lookup from the local people table, either for one exact userId or for text
 * found in a name or email. The caller's Microsoft connection is checked before the arguments, and
 * only active people are returned.
 */
#include "apps/tool_result.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using http::Json;

constexpr std::int64_t kMaxMatches = 20;
constexpr std::size_t kMaxQueryLength = 200;

// Statuses in which the provider still answers for the person, if slowly.
bool microsoft_connected(store::Database& db, const std::string& oid) {
  auto query = db.prepare(
      "SELECT 1 FROM connections WHERE oid = ? AND name = 'microsoft' "
      "AND status IN ('ok', 'refreshable', 'degraded')");
  return query.bind(1, oid).step();
}

Json directory_person(const store::Statement& row) {
  // Reads columns by position, so both queries below must select oid, display_name, email and
  // job_title in this order. The email fills two fields.
  return {{"id", row.text(0)},
          {"displayName", row.text(1)},
          {"mail", row.text(2)},
          {"userPrincipalName", row.text(2)},
          {"jobTitle", row.text(3)}};
}

}  // namespace

ToolResult directory_lookup(Context& ctx, const std::string& oid, const Json& args) {
  if (!microsoft_connected(ctx.db, oid)) {
    return std::unexpected(ToolError{403, "Microsoft 365 is not connected"});
  }
  const auto user_id = args.find("userId");
  const auto text = args.find("query");
  // A string userId wins over query; one of another type is ignored and the query is tried.
  if (user_id != args.end() && user_id->is_string()) {
    auto query = ctx.db.prepare(
        "SELECT oid, display_name, email, job_title FROM people WHERE oid = ? AND active = 1");
    // An unknown or inactive person is a successful null, not an error.
    if (!query.bind(1, user_id->get<std::string>()).step()) return Json(nullptr);
    return directory_person(query);
  }
  // The size is in bytes: 200 pass, 201 are refused.
  if (text == args.end() || !text->is_string() ||
      text->get<std::string>().size() > kMaxQueryLength) {
    return std::unexpected(ToolError{400, "query or userId must be a string"});
  }
  // ?1 is bound once for both columns. ESCAPE lets a backslash in the pattern make the next % or _
  // literal.
  auto query = ctx.db.prepare(
      "SELECT oid, display_name, email, job_title FROM people WHERE active = 1 AND "
      "(display_name LIKE ?1 ESCAPE '\\' OR email LIKE ?1 ESCAPE '\\') "
      "ORDER BY display_name LIMIT ?2");
  query.bind(1, like_pattern(text->get<std::string>())).bind(2, kMaxMatches);
  auto value = Json::array();
  while (query.step()) value.push_back(directory_person(query));
  return Json{{"value", std::move(value)}};
}

}  // namespace orvia::gateway::routes
