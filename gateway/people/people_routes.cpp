/*
 * Answers directory queries from the people table for signed-in callers: a filtered search, a
 * lookup of many ids at once and a list of departments. Each handler checks its input before it
 * takes the database lock, then builds the JSON row by row while holding it. The first two select
 * kPersonColumns, because person_json reads the row by position.
 */
#include <fmt/format.h>

#include "feature_routes.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

constexpr std::int64_t kMaxPeopleLimit = 500;
constexpr std::int64_t kDefaultPeopleLimit = 50;
constexpr std::size_t kMaxResolveOids = 200;

void search(Call& call) {
  const auto& req = call.req;
  const auto limit =
      http::integer_param(req, call.res, "limit", kDefaultPeopleLimit, 1, kMaxPeopleLimit,
                          fmt::format("limit must be an integer from 1 to {}", kMaxPeopleLimit));
  if (!limit) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // The formatted part is a constant; caller input goes in through the bound parameters. ?1 is
  // used for both name and email, a null ?2 switches the department filter off, and a true ?3 lets
  // inactive people through.
  auto query = db.prepare(fmt::format(
      "SELECT {} FROM people WHERE (display_name LIKE ?1 ESCAPE '\\' OR email LIKE ?1 ESCAPE '\\') "
      "AND (?2 IS NULL OR department = ?2) AND (?3 OR active = 1) "
      "ORDER BY display_name LIMIT ?4",
      kPersonColumns));
  query.bind(1, like_pattern(req.get_param_value("q")));
  // Tests for presence, not content: "department=" looks for people whose department is empty,
  // while leaving it out applies no filter.
  if (req.has_param("department")) {
    query.bind(2, req.get_param_value("department"));
  } else {
    query.bind(2, std::nullopt);
  }
  query.bind(3, req.get_param_value("includeInactive") == "true").bind(4, *limit);
  auto people = Json::array();
  while (query.step()) people.push_back(person_json(query, call.ctx.api_base));
  http::send_json(call.res, 200, Json{{"people", std::move(people)}});
}

void resolve(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto oids = body->find("oids");
  if (oids == body->end() || !oids->is_array()) {
    return http::send_error(call.res, 400, "oids must be an array");
  }
  if (oids->size() > kMaxResolveOids) {
    return http::send_error(call.res, 400,
                            fmt::format("at most {} oids per request", kMaxResolveOids));
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // Keyed by oid, so a repeated id gives one entry and an unknown id is simply absent. Starting
  // from object() makes an empty request answer {} rather than null.
  Json people = Json::object();
  for (const auto& oid : *oids) {
    // One entry of the wrong type refuses the whole request; the people found so far are
    // discarded.
    if (!oid.is_string()) return http::send_error(call.res, 400, "oids must be strings");
    auto row = db.prepare(fmt::format("SELECT {} FROM people WHERE oid = ?", kPersonColumns));
    if (row.bind(1, oid.get<std::string>()).step()) {
      people[oid.get<std::string>()] = person_json(row, call.ctx.api_base);
    }
  }
  http::send_json(call.res, 200, Json{{"people", std::move(people)}});
}

// Lowercases letters and digits and turns each run of other characters into one dash, with none at
// either end: "R&D - Labs" becomes "r-d-labs". Different labels can share a slug, as "R&D" and
// "R-D" do.
std::string slug(std::string_view label) {
  std::string out;
  for (const char c : label) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

void departments(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // Counts active people, so a department whose members are all inactive isn't listed.
  auto query = db.prepare(
      "SELECT department, COUNT(*) FROM people WHERE active = 1 GROUP BY department "
      "ORDER BY department");
  auto list = Json::array();
  while (query.step()) {
    const std::string label = query.text(0);
    list.push_back(Json{{"slug", slug(label)}, {"label", label}, {"count", query.integer(1)}});
  }
  http::send_json(call.res, 200, Json{{"departments", std::move(list)}});
}

}  // namespace

void add_people_routes(http::Router& router) {
  router.add("GET", "/api/people", Access::signed_in, search);
  router.add("POST", "/api/people/resolve", Access::signed_in, resolve);
  router.add("GET", "/api/people/departments", Access::signed_in, departments);
}

}  // namespace orvia::gateway::routes
