/*
 * Issues telemetry tokens, records enrollment reports and stores session records. A signed-in
 * person first gets a token, of which only the digest is stored; posts to the client route then
 * carry that token, and its digest leads back to the oid. Records are filed under that oid,
 * whatever the body itself says. Reports and records are kept as whole JSON beside the few values
 * that get their own columns.
 */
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

void issue_token(Call& call) {
  const std::string token = auth::random_token();
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // One live telemetry token per person: a new install replaces the old token.
  store::in_transaction(db, [&] {
    // In the same transaction as the insert, so if that fails the person keeps the old token
    // instead of having none.
    db.prepare("DELETE FROM telemetry_tokens WHERE oid = ?").bind(1, call.me().oid).run();
    db.prepare("INSERT INTO telemetry_tokens (token_digest, oid, issued_at) VALUES (?, ?, ?)")
        .bind(1, auth::digest(token))
        .bind(2, call.me().oid)
        .bind(3, iso8601(call.ctx.config.clock()))
        .run();
  });
  // The plain token cannot be read back from the table, so this answer is its only copy, and
  // caches are told not to keep it.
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

// Locks for itself and lets go on return, and ingest calls it before taking its own lock; keep
// that order, so that the lock is not requested while already held. A missing token and an unknown
// one both give nullopt, which ingest answers with 401.
std::optional<std::string> telemetry_owner(Context& ctx, const httplib::Request& req) {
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
