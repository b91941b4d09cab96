/*
 * Answers signed-in people with the announcements that are published and not yet expired, pinned
 * ones first and then newest first. The handler checks the limit before it takes the database
 * lock, then holds the lock while it reads rows and builds the answer.
 */
#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

constexpr std::int64_t kMaxLimit = 200;
constexpr std::int64_t kDefaultLimit = 50;

// Turns SQL NULL into JSON null, so the key stays in the answer instead of vanishing or becoming
// empty text.
Json optional_text(const store::Statement& row, int column) {
  return row.is_null(column) ? Json(nullptr) : Json(row.text(column));
}

void list_announcements(Call& call) {
  const auto limit = http::integer_param(call.req, call.res, "limit", kDefaultLimit, 1, kMaxLimit,
                                         "limit must be an integer from 1 to 200");
  if (!limit) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // Columns are read by position below, so this list and the indexes 0 to 12 must change together.
  auto query = db.prepare(
      "SELECT announcement_id, title, body, category, source, link_url, pinned, status, "
      "created_by_oid, created_at, updated_at, published_at, expires_at FROM announcements "
      "WHERE status = 'published' AND (expires_at IS NULL OR expires_at > ?) "
      "ORDER BY pinned DESC, published_at DESC LIMIT ?");
  // Expiry is compared with ISO 8601 text, whose order follows time only if stored values use the
  // same form. The comparison is strict: an announcement expiring exactly now is already left out.
  query.bind(1, iso8601(call.ctx.config.clock())).bind(2, *limit);
  auto list = Json::array();
  while (query.step()) {
    list.push_back(Json{{"announcementId", query.text(0)},
                        {"title", query.text(1)},
                        {"body", query.text(2)},
                        {"category", query.text(3)},
                        {"source", query.text(4)},
                        {"linkUrl", optional_text(query, 5)},
                        {"pinned", query.integer(6) != 0},
                        {"status", query.text(7)},
                        {"createdByOid", query.text(8)},
                        {"createdAt", query.text(9)},
                        {"updatedAt", query.text(10)},
                        {"publishedAt", optional_text(query, 11)},
                        {"expiresAt", optional_text(query, 12)},
                        {"submittedByOid", nullptr}});
  }
  http::send_json(call.res, 200, Json{{"announcements", std::move(list)}});
}

}  // namespace

void add_announcement_routes(http::Router& router) {
  router.add("GET", "/api/announcements", Access::signed_in, list_announcements);
}

}  // namespace orvia::gateway::routes
