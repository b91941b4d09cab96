#include <sodium.h>

#include <array>

#include "auth/secrets.h"
#include "routes/routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

constexpr std::array<std::string_view, 4> kEnrollmentStates = {"opted_out", "absent", "installed",
                                                               "degraded"};
constexpr std::size_t kMaxSessionsPerPost = 100;

std::string hmac_sha256(std::string_view key, std::string_view message) {
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                message.size());
  crypto_auth_hmacsha256_final(&state, mac.data());
  return std::string(reinterpret_cast<const char*>(mac.data()), mac.size());
}

// A telemetry token is derived from the person and the moment it was issued under a key of its own
// (itself derived from the signing key), so the gateway can hand the same token out again while
// storing only its digest.
std::string derive_token(std::string_view signing_key, std::string_view oid,
                         std::string_view issued_at) {
  const auto key = hmac_sha256(signing_key, "orvia-gateway telemetry tokens");
  return auth::base64url(hmac_sha256(key, std::string(oid) + '\n' + std::string(issued_at)));
}

// One live telemetry token per person, handed back on every request: the studio asks on every
// page load, and a hook that has already read the token must still be able to post with it.
void issue_token(Call& call) {
  const auto& oid = call.me().oid;
  const auto& key = call.ctx.signing_key;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto token = store::in_transaction(db, [&] {
    {
      auto live = db.prepare("SELECT token_digest, issued_at FROM telemetry_tokens WHERE oid = ?");
      if (live.bind(1, oid).step()) {
        auto derived = derive_token(key, oid, live.text(1));
        if (auth::digest(derived) == live.text(0)) return derived;
      }
    }
    // None yet, or one the gateway cannot derive again (a random one from an older gateway, or one
    // under another signing key): replace it.
    const auto issued_at = iso8601(call.ctx.config.clock());
    auto fresh = derive_token(key, oid, issued_at);
    db.prepare("DELETE FROM telemetry_tokens WHERE oid = ?").bind(1, oid).run();
    db.prepare("INSERT INTO telemetry_tokens (token_digest, oid, issued_at) VALUES (?, ?, ?)")
        .bind(1, auth::digest(fresh))
        .bind(2, oid)
        .bind(3, issued_at)
        .run();
    return fresh;
  });
  call.res.set_header("Cache-Control", "no-store");
  http::send_json(call.res, 200, Json{{"token", token}});
}

void enroll(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto state = body->find("state");
  if (state == body->end() || !state->is_string() ||
      std::ranges::find(kEnrollmentStates, state->get<std::string>()) == kEnrollmentStates.end()) {
    return http::send_error(call.res, 400,
                            "state must be opted_out, absent, installed or degraded");
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // Each report adds a row and leaves earlier ones in place. The dump of the body also keeps
  // fields that are not checked here.
  db.prepare(
        "INSERT INTO telemetry_enrollments (oid, state, report, received_at) VALUES (?, ?, "
        "?, ?)")
      .bind(1, call.me().oid)
      .bind(2, state->get<std::string>())
      .bind(3, body->dump())
      .bind(4, iso8601(call.ctx.config.clock()))
      .run();
  http::send_json(call.res, 200, Json{{"ok", true}});
}

std::optional<std::string> telemetry_owner(Context& ctx, const http::Request& req) {
  const auto token = auth::bearer_token(req);
  if (!token) return std::nullopt;
  auto guard = ctx.db.lock();
  auto row = ctx.db.prepare("SELECT oid FROM telemetry_tokens WHERE token_digest = ?");
  if (!row.bind(1, auth::digest(*token)).step()) return std::nullopt;
  return row.text(0);
}

// Only session_id is required, because it gets its own column. The contains test has to come
// before operator[], which on a const object needs the key to exist.
bool is_session_record(const Json& record) {
  return record.is_object() && record.contains("session_id") && record["session_id"].is_string() &&
         !record["session_id"].get<std::string>().empty();
}

void ingest(Call& call) {
  const auto oid = telemetry_owner(call.ctx, call.req);
  if (!oid) return http::send_error(call.res, 401, "unauthorized");
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto sessions = body->find("sessions");
  // A batch is taken or refused whole: with 100 records of which one lacks session_id, none is
  // stored. all_of is true for an empty array, so emptiness needs its own test.
  if (sessions == body->end() || !sessions->is_array() || sessions->empty() ||
      sessions->size() > kMaxSessionsPerPost ||
      !std::ranges::all_of(*sessions, is_session_record)) {
    return http::send_error(call.res, 400,
                            "sessions must be a non-empty array of records with session_id");
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // Read once, so all records of one post share the same time.
  const std::string received = iso8601(call.ctx.config.clock());
  store::in_transaction(db, [&] {
    for (const auto& record : *sessions) {
      db.prepare(
            "INSERT INTO telemetry_sessions (oid, session_id, record, received_at) VALUES "
            "(?, ?, ?, ?)")
          .bind(1, *oid)
          .bind(2, record["session_id"].get<std::string>())
          .bind(3, record.dump())
          .bind(4, received)
          .run();
    }
  });
  http::send_json(call.res, 200, Json{{"accepted", sessions->size()}});
}

}  // namespace

void add_telemetry_routes(http::Router& router) {
  router.add("POST", "/v1/telemetry/token", Access::signed_in, issue_token);
  router.add("POST", "/v1/telemetry/enroll", Access::signed_in, enroll);
  // The hook authenticates with its telemetry token, not a session token.
  router.add("POST", "/v1/telemetry/client", Access::own_token, ingest);
}

}  // namespace orvia::gateway::routes
