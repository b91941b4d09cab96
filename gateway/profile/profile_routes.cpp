/*
 * Serves the signed-in person's own profile and engagement figures, and a drawn initials picture
 * for anyone in the directory. profile and engagement find their row through call.me(), while
 * photo takes the id from the path and is where the photoUrl built by person_json leads. The
 * handlers read the database under its lock and write nothing to it.
 */
#include <fmt/format.h>

#include <iterator>
#include <sstream>
#include <vector>

#include "auth/sign_in_page.h"
#include "feature_routes.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

void profile(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto row = db.prepare(fmt::format("SELECT {} FROM people WHERE oid = ?", kPersonColumns));
  // A session can name a person who has no row in people; that is answered as unauthorized.
  if (!row.bind(1, call.me().oid).step()) return http::send_error(call.res, 401, "unauthorized");
  auto body = person_json(row, call.ctx.api_base);
  // Column 8 is studio_admin, the last of kPersonColumns. person_json doesn't report it, so it is
  // added here, and reordering that list would break this index.
  body["capabilities"] = Json{{"studioAdmin", row.integer(8) != 0}};
  http::send_json(call.res, 200, body);
}

void engagement(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // The lambda's scope finishes the counting statement before the next one is prepared.
  const std::int64_t cohort = [&] {
    auto count = db.prepare("SELECT COUNT(*) FROM people WHERE active = 1");
    count.step();
    return count.integer(0);
  }();
  auto row = db.prepare(
      "SELECT ranking_suppressed, rank, percentile, current_streak_days, longest_streak_days, "
      "active_days_this_month, distinct_connectors, trophy_month, trophy_name "
      "FROM engagement WHERE oid = ?");
  // The full answer for someone without an engagement row; a row below overwrites these values, so
  // the reply has the same keys either way.
  Json report = {
      {"ranking_suppressed", true}, {"rank", nullptr},          {"percentile", nullptr},
      {"current_streak_days", 0},   {"longest_streak_days", 0}, {"active_days_this_month", 0},
      {"distinct_connectors", 0},   {"cohort_size", cohort},    {"trophy", nullptr}};
  if (row.bind(1, call.me().oid).step()) {
    const bool suppressed = row.integer(0) != 0;
    report["ranking_suppressed"] = suppressed;
    // Rank and percentile stay null when ranking is suppressed, even if the row holds values.
    // Streaks and the other counts are reported regardless.
    if (!suppressed && !row.is_null(1)) report["rank"] = row.integer(1);
    if (!suppressed && !row.is_null(2)) report["percentile"] = row.integer(2);
    report["current_streak_days"] = row.integer(3);
    report["longest_streak_days"] = row.integer(4);
    report["active_days_this_month"] = row.integer(5);
    report["distinct_connectors"] = row.integer(6);
    // The month decides whether there is a trophy; without one the field stays null.
    if (!row.is_null(7)) {
      report["trophy"] = Json{{"month", row.text(7)}, {"display_name", row.text(8)}};
    }
  }
  http::send_json(call.res, 200, report);
}

// Takes the first and last words: "Ada Mary Lovelace" gives "AL", "Ada" gives "A" and a blank name
// gives nothing. Splitting on whitespace yields no empty words, so front() has a character to
// read.
std::string initials(const std::string& name) {
  std::istringstream words(name);
  std::vector<std::string> parts{std::istream_iterator<std::string>(words), {}};
  std::string out;
  if (!parts.empty()) out += parts.front().front();
  if (parts.size() > 1) out += parts.back().front();
  return out;
}

void photo(Call& call) {
  const auto& oid = call.params[0];
  if (!is_uuid(oid)) return http::send_error(call.res, 400, "invalid person id");
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto row = db.prepare("SELECT display_name, photo_color FROM people WHERE oid = ?");
  if (!row.bind(1, oid).step()) return http::send_error(call.res, 404, "no such person");
  // Both values are escaped because they are put into markup: an initial of "<" would otherwise
  // start a tag. The corner radius of 48, half the width, makes the square a circle.
  const std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"96\" height=\"96\" viewBox=\"0 0 96 96\">"
      "<rect width=\"96\" height=\"96\" rx=\"48\" fill=\"{}\"/>"
      "<text x=\"48\" y=\"60\" font-family=\"sans-serif\" font-size=\"36\" fill=\"#fff\" "
      "text-anchor=\"middle\">{}</text></svg>",
      auth::html_escape(row.text(1)), auth::html_escape(initials(row.text(0))));
  // The picture follows the stored name and colour, so after a change a cached copy can be up to
  // an hour old.
  call.res.set_header("Cache-Control", "public, max-age=3600");
  call.res.set_content(svg, "image/svg+xml");
}

}  // namespace

void add_profile_routes(http::Router& router) {
  router.add("GET", "/api/me", Access::signed_in, profile);
  router.add("GET", "/api/me/engagement", Access::signed_in, engagement);
  // Fetched as a plain image (no gateway headers), so it needs no token.
  router.add("GET", "/api/people/([^/]+)/photo", Access::anyone, photo);
}

}  // namespace orvia::gateway::routes
