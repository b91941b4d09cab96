/*
 * Lets tests steer and inspect a running gateway over HTTP: they reset and seed the database, arm
 * faults and stamped streams, get tokens, and read back logged requests and telemetry. The
 * handlers share the call's context, which holds the database, the fault rules and the request log
 * that ordinary requests use too. Handlers that touch the database directly hold its lock while
 * they work. A seed runs as one transaction, so a refused entry undoes the entries before it.
 */
#include <stdexcept>

#include "auth/jwt.h"
#include "auth/secrets.h"
#include "chat/assistant/scenarios.h"
#include "chat/threads/thread_store.h"
#include "connections/connection_seed.h"
#include "feature_routes.h"
#include "people/people_json.h"
#include "store/seed.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

// The faults and the request log sit outside the database, so reseeding alone would leave them in
// place; each is cleared here, and `llm_available` is set back to true.
void reset(Call& call) {
  store::reset_and_seed(call.ctx.db);
  call.ctx.faults.clear();
  call.ctx.request_log.clear();
  call.ctx.llm_available = true;
  http::send_json(call.res, 200, Json{{"ok", true}});
}

// Lenient on purpose of seeding: a missing, null or non-string field gives the fallback instead of
// an error. `find` on a value that is not an object yields `end()`, so that gives the fallback as
// well.
std::string text_field(const Json& object, const char* name, std::string fallback) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

bool flag_field(const Json& object, const char* name, bool fallback) {
  const auto found = object.find(name);
  return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// Each field has a default, so `{}` is enough to make a person. The oid is returned because the
// caller cannot know a generated one.
std::string add_person(store::Database& db, const Json& person) {
  const std::string oid = text_field(person, "oid", auth::random_uuid());
  const std::string name = text_field(person, "displayName", "Test Person");
  // Bind positions count from 1. The given name defaults to the text before the first space: "Gail
  // Test" gives "Gail". Without a space `find` returns npos and `substr` keeps the whole name.
  db.prepare(
        "INSERT INTO people (oid, display_name, given_name, email, department, job_title, org, "
        "active, studio_admin, photo_color) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '#475569')")
      .bind(1, oid)
      .bind(2, name)
      .bind(3, text_field(person, "givenName", name.substr(0, name.find(' '))))
      .bind(4, text_field(person, "email", oid + "@brinwell.example"))
      .bind(5, text_field(person, "department", "Engineering"))
      .bind(6, text_field(person, "jobTitle", "Engineer"))
      .bind(7, text_field(person, "org", "Brinwell"))
      .bind(8, flag_field(person, "active", true))
      .bind(9, flag_field(person, "admin", false))
      .run();
  connections::seed_connections(db, oid);
  return oid;
}

// Only the status "published" stores a publication time, taken from `publishedAt` or else `now`;
// with another status a given `publishedAt` is ignored. A link or expiry that is absent or not a
// string is bound as an empty optional.
std::string add_announcement(store::Database& db, const Json& item, const std::string& now) {
  const std::string id = auth::random_uuid();
  const std::string status = text_field(item, "status", "published");
  db.prepare(
        "INSERT INTO announcements (announcement_id, title, body, category, source, link_url, "
        "pinned, status, created_by_oid, created_at, updated_at, published_at, expires_at) "
        "VALUES (?, ?, ?, ?, 'studio', ?, ?, ?, '', ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, text_field(item, "title", "Announcement"))
      .bind(3, text_field(item, "body", ""))
      .bind(4, text_field(item, "category", "company"))
      .bind(5, item.contains("linkUrl") && item["linkUrl"].is_string()
                   ? std::optional<std::string>(item["linkUrl"].get<std::string>())
                   : std::nullopt)
      .bind(6, flag_field(item, "pinned", false))
      .bind(7, status)
      .bind(8, now)
      .bind(9, now)
      .bind(10, status == "published"
                    ? std::optional<std::string>(text_field(item, "publishedAt", now))
                    : std::nullopt)
      .bind(11, item.contains("expiresAt") && item["expiresAt"].is_string()
                    ? std::optional<std::string>(item["expiresAt"].get<std::string>())
                    : std::nullopt)
      .run();
  return id;
}

constexpr int kMaxSeededMessages = 20000;

// A seed entry the gateway cannot store as asked; the whole seed is refused.
class SeedRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the messages to store, either generated or given, and throws before anything of the
// thread is written. The mere presence of `generate` picks the first way, so `generate` beside an
// empty `messages` array is still refused.
Json thread_messages(const Json& thread) {
  if (thread.contains("generate")) {
    if (thread.contains("messages"))
      throw SeedRefusal("give a thread messages or generate, not both");
    const auto& count = thread["generate"];
    // The type test comes first so that `get` runs on integers only, and the range is tested in 64
    // bits before the value is narrowed to int below. Both ends are allowed: 0 and 20000 pass,
    // while -1, 20001 and 1.5 are refused.
    if (!count.is_number_integer() || count.get<std::int64_t>() < 0 ||
        count.get<std::int64_t>() > kMaxSeededMessages) {
      throw SeedRefusal("generate must be a whole number from 0 to " +
                        std::to_string(kMaxSeededMessages));
    }
    return store::sample_chat_messages(count.get<int>());
  }
  // Without the key the thread simply starts empty. An explicit null is not replaced by the
  // default and fails the array check.
  const Json messages = thread.value("messages", Json::array());
  if (!messages.is_array()) throw SeedRefusal("messages must be an array");
  for (const auto& message : messages) {
    // The order matters: `contains` and `value` are reached only once the message is known to be
    // an object.
    const bool valid =
        message.is_object() && message.contains("parts") && message["parts"].is_array() &&
        (message.value("role", "") == "user" || message.value("role", "") == "assistant");
    if (!valid) throw SeedRefusal("each message needs a role (user or assistant) and parts");
  }
  return messages;
}

// A thread of an existing person with its messages in order; messages without an id get one.
std::string add_chat_thread(store::Database& db, const Json& thread, const std::string& now) {
  if (!thread.is_object()) throw SeedRefusal("each chat thread must be an object");
  const std::string oid = text_field(thread, "oid", "");
  // Runs on the same database after the request's people were inserted, so a thread can belong to
  // a person created by the same body.
  if (!db.prepare("SELECT 1 FROM people WHERE oid = ?").bind(1, oid).step()) {
    throw SeedRefusal("a chat thread needs the oid of a person");
  }
  // A copy that can be changed, because missing ids are filled in below.
  Json messages = thread_messages(thread);
  const std::string id = auth::random_uuid();
  db.prepare("INSERT INTO chat_threads (id, owner_oid, title, created_at) VALUES (?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, oid)
      .bind(3, thread.contains("title") && thread["title"].is_string()
                   ? std::optional<std::string>(thread["title"].get<std::string>())
                   : std::nullopt)
      .bind(4, now)
      .run();
  for (auto& message : messages) {
    // An id that is not a string is replaced too, not refused.
    if (!message.contains("id") || !message["id"].is_string()) message["id"] = auth::random_uuid();
    chat::insert_message(db, id, message, now);
  }
  return id;
}

// Inserts all entries in one transaction and answers with their new ids, listed in the order of
// the request. An exception from any entry leaves the lambda, and the answer is then a 400 without
// the ids collected so far.
void seed(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto& db = call.ctx.db;
  // Taken before the transaction starts and held until the handler returns.
  auto guard = db.lock();
  // Read once, so the rows that use it share a single timestamp from the gateway's clock.
  const std::string now = iso8601(call.ctx.config.clock());
  Json created = {
      {"people", Json::array()}, {"announcements", Json::array()}, {"chatThreads", Json::array()}};
  try {
    store::in_transaction(db, [&] {
      for (const auto& person : body->value("people", Json::array())) {
        created["people"].push_back(add_person(db, person));
      }
      for (const auto& item : body->value("announcements", Json::array())) {
        created["announcements"].push_back(add_announcement(db, item, now));
      }
      // Threads come after people because each one looks up its owner.
      for (const auto& thread : body->value("chatThreads", Json::array())) {
        created["chatThreads"].push_back(add_chat_thread(db, thread, now));
      }
    });
  } catch (const store::StoreError& error) {
    return http::send_error(call.res, 400, std::string("seed refused: ") + error.what());
  } catch (const SeedRefusal& error) {
    return http::send_error(call.res, 400, std::string("seed refused: ") + error.what());
  }
  http::send_json(call.res, 200, created);
}

// Arms a stamped stream: the answer to a message containing the trigger times each of its deltas.
void stamped_stream(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // Read as Json rather than int, so a value of the wrong type reaches the check below and gets
  // its 400 instead of throwing here.
  const auto chunks = body->value("chunks", Json(300));
  if (!chunks.is_number_integer() || chunks.get<std::int64_t>() < 1 ||
      chunks.get<std::int64_t>() > 10000) {
    return http::send_error(call.res, 400, "chunks must be a whole number from 1 to 10000");
  }
  // Passed on and also reported, so the caller can work out the spacing: at 200 per second the
  // deltas are 5 ms apart.
  const double rate = call.ctx.config.token_rate;
  http::send_json(call.res, 200,
                  Json{{"trigger", chat::arm_stamped_stream(chunks.get<int>(), rate)},
                       {"chunks", chunks},
                       {"tokenRate", rate}});
}

// Reads a rule, refuses one that could not do anything, and hands it to the shared rule list.
// Omitted fields match any method, for one use, with the default error text.
void add_fault(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  control::FaultRule rule;
  try {
    rule.method = body->value("method", "*");
    rule.path = body->value("path", "");
    rule.status = body->value("status", 0);
    rule.error = body->value("error", rule.error);
    rule.delay = std::chrono::milliseconds(body->value("delayMs", 0));
    rule.remaining = body->value("count", 1);
    // Set only when the key is present, since 0 is a real value: it cuts the stream before its
    // first event, whereas an empty optional means no cut.
    if (body->contains("dropAfterEvents")) {
      rule.drop_stream_after_events = (*body)["dropAfterEvents"].get<int>();
    }
  } catch (const nlohmann::json::exception&) {
    return http::send_error(call.res, 400, "fault fields have the wrong type");
  }
  // Uses `has_value` and not the number, so a cut after 0 events counts as an effect. A status of
  // 0 or a delay of 0 does not.
  const bool has_effect =
      rule.status != 0 || rule.delay.count() > 0 || rule.drop_stream_after_events.has_value();
  // Status 0 skips the range check because it means a normal answer; other values must lie from
  // 100 to 599. A rule with fewer than one use is refused.
  if (rule.path.empty() || rule.remaining < 1 || rule.delay.count() < 0 || !has_effect ||
      (rule.status != 0 && (rule.status < 100 || rule.status > 599)) ||
      rule.drop_stream_after_events.value_or(0) < 0) {
    return http::send_error(
        call.res, 400,
        "a fault needs a path, a count of at least 1 and a status, delayMs or dropAfterEvents");
  }
  http::send_json(call.res, 200, Json{{"id", call.ctx.faults.add(std::move(rule))}});
}

void list_faults(Call& call) {
  http::send_json(call.res, 200, Json{{"faults", call.ctx.faults.list()}});
}

void clear_faults(Call& call) {
  call.ctx.faults.clear();
  http::send_json(call.res, 200, Json{{"ok", true}});
}

void list_requests(Call& call) {
  http::send_json(call.res, 200, Json{{"requests", call.ctx.request_log.list()}});
}

void clear_requests(Call& call) {
  call.ctx.request_log.clear();
  http::send_json(call.res, 200, Json{{"ok", true}});
}

// Reads both tables under one lock, so no other holder of it can write between the two queries.
// Rows come in ascending id order.
void telemetry(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  Json out = {{"enrollments", Json::array()}, {"sessions", Json::array()}};
  auto enrollments =
      db.prepare("SELECT oid, state, report, received_at FROM telemetry_enrollments ORDER BY id");
  while (enrollments.step()) {
    // The stored report is JSON text; parsing it nests it as an object instead of an escaped
    // string. Result columns count from 0, unlike bind positions.
    out["enrollments"].push_back({{"oid", enrollments.text(0)},
                                  {"state", enrollments.text(1)},
                                  {"report", Json::parse(enrollments.text(2))},
                                  {"receivedAt", enrollments.text(3)}});
  }
  auto sessions = db.prepare("SELECT oid, record, received_at FROM telemetry_sessions ORDER BY id");
  while (sessions.step()) {
    out["sessions"].push_back({{"oid", sessions.text(0)},
                               {"record", Json::parse(sessions.text(1))},
                               {"receivedAt", sessions.text(2)}});
  }
  http::send_json(call.res, 200, out);
}

// Lets browser and desktop tests start signed in without driving the sign-in page.
void token_for(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const std::string oid = text_field(*body, "oid", "");
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto person = db.prepare("SELECT display_name FROM people WHERE oid = ? AND active = 1");
  // An inactive person gets the same 404 as an unknown one. The statement must outlive this check,
  // as the name is read from its current row when the token is signed.
  if (!person.bind(1, oid).step()) return http::send_error(call.res, 404, "no such active person");
  // Uses the gateway's clock, so the token's times agree with that clock and not necessarily with
  // the real one. Issued at 1000 with a `ttlSeconds` of 60, it ends at 1060; a negative value puts
  // the end in the past.
  const std::int64_t now = unix_seconds(call.ctx.config.clock);
  const std::int64_t ttl = body->value("ttlSeconds", call.ctx.config.token_ttl_seconds);
  http::send_json(call.res, 200,
                  Json{{"token", auth::sign_token({oid, person.text(0), now, now + ttl},
                                                  call.ctx.signing_key)}});
}

}  // namespace

// Registers the handlers without a sign-in requirement, so a gateway offers them exactly when this
// function is called on its router. The same path serves several methods: for faults POST arms,
// GET lists and DELETE clears.
void add_test_control_routes(http::Router& router) {
  router.add("POST", "/__test/reset", Access::anyone, reset);
  router.add("POST", "/__test/seed", Access::anyone, seed);
  router.add("POST", "/__test/token", Access::anyone, token_for);
  router.add("POST", "/__test/stamped-stream", Access::anyone, stamped_stream);
  router.add("POST", "/__test/faults", Access::anyone, add_fault);
  router.add("GET", "/__test/faults", Access::anyone, list_faults);
  router.add("DELETE", "/__test/faults", Access::anyone, clear_faults);
  router.add("GET", "/__test/requests", Access::anyone, list_requests);
  router.add("DELETE", "/__test/requests", Access::anyone, clear_requests);
  router.add("GET", "/__test/telemetry", Access::anyone, telemetry);
}

}  // namespace orvia::gateway::routes
