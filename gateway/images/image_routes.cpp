/*
 * Stores the request for a picture rather than the picture. create_image checks the app header and
 * JSON body, saves preset and description under a new UUID and returns that id; serve_image looks
 * the id up and has draw_image render the two strings again. A change to draw_image therefore
 * alters what old ids show, except where a browser still holds a cached copy.
 */
#include "apps/names.h"
#include "auth/secrets.h"
#include "feature_routes.h"
#include "images/image_art.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

// Compared with size(), so both limits count bytes: a two-byte UTF-8 letter uses up two of the 64.
constexpr std::size_t kMaxPreset = 64;
constexpr std::size_t kMaxDescription = 2000;

// An empty string counts as blank too, so callers need no separate check for it.
bool is_blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

void create_image(Call& call) {
  const auto app = call.req.get_header_value("X-Orvia-App");
  if (!is_storage_name(app)) return http::send_error(call.res, 400, "X-Orvia-App names no app");
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // A missing key and a value of another type both become an empty string here, which the checks
  // below turn into a 400.
  const auto preset = body->value("preset", Json()).is_string()
                          ? (*body)["preset"].get<std::string>()
                          : std::string();
  const auto description = body->value("description", Json()).is_string()
                               ? (*body)["description"].get<std::string>()
                               : std::string();
  if (preset.empty() || preset.size() > kMaxPreset) {
    return http::send_error(call.res, 400, "preset must be a string of 1 to 64 characters");
  }
  if (is_blank(description) || description.size() > kMaxDescription) {
    return http::send_error(call.res, 400,
                            "description must be a non-blank string of at most 2000 characters");
  }
  const auto id = auth::random_uuid();
  auto& db = call.ctx.db;
  auto guard = db.lock();
  db.prepare(
        "INSERT INTO images (id, app_id, owner_oid, preset, description, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, app)
      .bind(3, call.me().oid)
      .bind(4, preset)
      .bind(5, description)
      .bind(6, iso8601(call.ctx.config.clock()))
      .run();
  http::send_json(call.res, 201, Json{{"imageId", id}});
}

void serve_image(Call& call) {
  const auto& id = call.params[0];
  if (!is_uuid(id)) return http::send_error(call.res, 400, "invalid image id");
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto row = db.prepare("SELECT preset, description FROM images WHERE id = ?");
  // Error replies return before the year-long cache header is set, so a 404 does not carry it.
  if (!row.bind(1, id).step()) return http::send_error(call.res, 404, "no such image");
  // An image never changes once drawn, and its id is never reused.
  call.res.set_header("Cache-Control", "public, max-age=31536000, immutable");
  call.res.set_header("X-Content-Type-Options", "nosniff");
  call.res.set_content(images::draw_image(row.text(0), row.text(1)), "image/svg+xml");
}

}  // namespace

void add_image_routes(http::Router& router) {
  router.add("POST", "/api/images", Access::signed_in, create_image);
  // No token: an <img> cannot send one, the id is a random UUID and the art is not secret.
  router.add("GET", "/api/images/([^/]+)", Access::anyone, serve_image);
}

}  // namespace orvia::gateway::routes
