/*
 * Serves signed-in callers a store of JSON values addressed by app, collection and key, each row
 * being either private to one person or shared. Handlers validate the request first and only then
 * take the database lock, which they hold until they have answered. An empty optional from a
 * checking helper means the error response is already set, so the handler just returns. Reads by
 * key and deletes prefer the caller's own row to the shared one, while a write without a scope may
 * be refused instead of choosing between them.
 */
#include "apps/names.h"
#include "feature_routes.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

// Shared rows are stored once per key under this owner; private rows under the person's oid.
constexpr std::string_view kSharedOwner = "";
constexpr std::int64_t kDefaultLimit = 100;
constexpr std::int64_t kMaxLimit = 500;

// The app, collection and (when present) key of the request, validated; answers 400 otherwise.
struct Address {
  std::string app;
  std::string collection;
  std::string key;
};

// The route's captures arrive in order, collection first and then key. The list route has one
// capture, so its key stays empty and is not checked.
std::optional<Address> address(Call& call) {
  Address out{call.req.get_header_value("X-Orvia-App"), call.params[0],
              call.params.size() > 1 ? call.params[1] : std::string()};
  if (!is_storage_name(out.app)) {
    http::send_error(call.res, 400, "X-Orvia-App must name the app");
    return std::nullopt;
  }
  if (!is_storage_name(out.collection)) {
    http::send_error(call.res, 400, "invalid collection: " + Json(out.collection).dump());
    return std::nullopt;
  }
  if (call.params.size() > 1 && !is_storage_name(out.key)) {
    http::send_error(call.res, 400, "invalid key: " + Json(out.key).dump());
    return std::nullopt;
  }
  return out;
}

// Columns are read by position, so a SELECT feeding this must keep the order key, value, scope,
// oid, updated_at. The value column holds JSON text written by put_value, and parsing it nests the
// value in the answer instead of quoting it.
Json row_json(const store::Statement& row) {
  return Json{{"key", row.text(0)},
              {"value", Json::parse(row.text(1))},
              {"scope", row.text(2)},
              {"oid", row.text(3)},
              {"updatedAt", row.text(4)}};
}

// Whose private rows a request may address: the caller, or anyone for an administrator.
std::optional<std::string> target_owner(Call& call) {
  if (!call.req.has_param("oid")) return call.me().oid;
  const auto oid = call.req.get_param_value("oid");
  // The format is checked before the role, so a malformed oid gets 400 even from an administrator.
  // Naming one's own oid is open to everyone.
  if (!is_uuid(oid)) {
    http::send_error(call.res, 400, "invalid oid");
    return std::nullopt;
  }
  if (oid != call.me().oid && !call.me().admin) {
    http::send_error(call.res, 403, "only an administrator can reach another person's data");
    return std::nullopt;
  }
  return oid;
}

void get_value(Call& call) {
  const auto at = address(call);
  if (!at) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // The caller's own row wins over a shared row of the same key.
  auto row = db.prepare(
      "SELECT key, value, scope, CASE scope WHEN 'shared' THEN written_by_oid ELSE owner_oid END, "
      "updated_at FROM app_data WHERE app_id = ? AND collection = ? AND key = ? "
      "AND owner_oid IN (?, ?) ORDER BY owner_oid = ? DESC LIMIT 1");
  // The comparison in ORDER BY yields 1 for the caller's row and 0 for the shared one, so DESC
  // with LIMIT 1 picks the private row when both exist.
  row.bind(1, at->app)
      .bind(2, at->collection)
      .bind(3, at->key)
      .bind(4, call.me().oid)
      .bind(5, kSharedOwner)
      .bind(6, call.me().oid);
  if (!row.step()) return http::send_error(call.res, 404, "no value for this key");
  http::send_json(call.res, 200, row_json(row));
}

void list_values(Call& call) {
  const auto at = address(call);
  if (!at) return;
  const auto owner = target_owner(call);
  if (!owner) return;
  const auto limit = http::integer_param(call.req, call.res, "limit", kDefaultLimit, 1, kMaxLimit,
                                         "limit is out of range");
  if (!limit) return;
  const auto offset =
      http::integer_param(call.req, call.res, "offset", 0, 0, INT64_MAX, "offset is out of range");
  if (!offset) return;
  const bool with_shared = call.req.get_param_value("all") == "true";
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // With all=true a key that has both a private and a shared row is listed twice, private first
  // because 'private' sorts before 'shared'. That order leaves no ties, so pages neither repeat
  // nor skip rows while the data stands still.
  auto query = db.prepare(
      "SELECT key, value, scope, CASE scope WHEN 'shared' THEN written_by_oid ELSE owner_oid END, "
      "updated_at FROM app_data WHERE app_id = ? AND collection = ? "
      "AND (owner_oid = ? OR (? AND owner_oid = ?)) ORDER BY key, scope LIMIT ? OFFSET ?");
  query.bind(1, at->app)
      .bind(2, at->collection)
      .bind(3, *owner)
      .bind(4, with_shared)
      .bind(5, kSharedOwner)
      .bind(6, *limit)
      .bind(7, *offset);
  auto rows = Json::array();
  while (query.step()) rows.push_back(row_json(query));
  http::send_json(call.res, 200, Json{{"rows", std::move(rows)}});
}

// Takes no lock itself: callers hold it, so that the answer still stands when they write.
bool row_exists(store::Database& db, const Address& at, std::string_view owner) {
  auto query = db.prepare(
      "SELECT 1 FROM app_data WHERE app_id = ? AND collection = ? AND key = ? AND owner_oid = ?");
  return query.bind(1, at.app).bind(2, at.collection).bind(3, at.key).bind(4, owner).step();
}

void put_value(Call& call) {
  const auto at = address(call);
  if (!at) return;
  const auto owner = target_owner(call);
  if (!owner) return;
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // A null value passes, since only the presence of the member is tested; it is stored as the text
  // null.
  if (!body->contains("value")) return http::send_error(call.res, 400, "value is required");
  // Stays empty when scope is omitted, which must remain distinct from an explicit "private". A
  // null scope is not a string and gets 400.
  std::optional<std::string> scope;
  if (const auto found = body->find("scope"); found != body->end()) {
    if (!found->is_string() || (*found != "private" && *found != "shared")) {
      return http::send_error(call.res, 400, "scope must be \"private\" or \"shared\"");
    }
    scope = found->get<std::string>();
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  if (!scope) {
    // Without a scope an edit of a shared key would silently become a private copy that
    // nobody else sees; refuse it so the caller states which one it means.
    if (!row_exists(db, *at, *owner) && row_exists(db, *at, kSharedOwner)) {
      return http::send_error(
          call.res, 409, "this key is shared: send scope \"shared\" to change it for everyone");
    }
    scope = "private";
  }
  const std::string_view stored_owner = *scope == "shared" ? kSharedOwner : *owner;
  // A conflict leaves scope untouched because the owner already fixes it: shared rows sit under
  // kSharedOwner, private ones under a person. The numbered placeholders let the update reuse the
  // insert's values. written_by_oid is the caller even when an administrator writes another
  // person's row.
  db.prepare(
        "INSERT INTO app_data (app_id, collection, key, owner_oid, scope, written_by_oid, value, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
        "ON CONFLICT (app_id, collection, key, owner_oid) DO UPDATE SET "
        "written_by_oid = ?6, value = ?7, updated_at = ?8")
      .bind(1, at->app)
      .bind(2, at->collection)
      .bind(3, at->key)
      .bind(4, stored_owner)
      .bind(5, *scope)
      .bind(6, call.me().oid)
      .bind(7, (*body)["value"].dump())
      .bind(8, iso8601(call.ctx.config.clock()))
      .run();
  http::send_json(call.res, 200, Json{{"ok", true}});
}

void delete_value(Call& call) {
  const auto at = address(call);
  if (!at) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // The caller's own row goes first; only when there is none does a shared row go.
  const std::string_view owner =
      row_exists(db, *at, call.me().oid) ? std::string_view(call.me().oid) : kSharedOwner;
  db.prepare(
        "DELETE FROM app_data WHERE app_id = ? AND collection = ? AND key = ? AND "
        "owner_oid = ?")
      .bind(1, at->app)
      .bind(2, at->collection)
      .bind(3, at->key)
      .bind(4, owner)
      .run();
  // The change count is read while the lock is still held, so it belongs to this delete. Finding
  // nothing to delete is still 200, with deleted false.
  http::send_json(call.res, 200, Json{{"ok", true}, {"deleted", db.changes() > 0}});
}

}  // namespace

void add_app_data_routes(http::Router& router) {
  router.add("GET", "/api/app-data/([^/]+)", Access::signed_in, list_values);
  router.add("GET", "/api/app-data/([^/]+)/([^/]+)", Access::signed_in, get_value);
  router.add("PUT", "/api/app-data/([^/]+)/([^/]+)", Access::signed_in, put_value);
  router.add("DELETE", "/api/app-data/([^/]+)/([^/]+)", Access::signed_in, delete_value);
}

}  // namespace orvia::gateway::routes
