/*
 * Serves the life of a flow over HTTP: a draft is created and saved, published as a revision, and
 * the revision is put on a schedule or paused. Handlers that take a body check its shape first,
 * then lock the database and hold the lock through the look-up, the write and the answer, so what
 * was checked still holds when it is written. Helpers that return an empty optional have already
 * sent the refusal, so a handler just returns. Drafts are guarded by a version that the client
 * must send back.
 */
#include "flows/flow_routes.h"

#include <algorithm>
#include <cctype>

#include "agents/canonical_json.h"
#include "auth/secrets.h"
#include "clock.h"
#include "flows/flow_activation.h"
#include "flows/flow_json.h"
#include "flows/flow_route_access.h"
#include "flows/flow_store.h"
#include "flows/pinned_revisions.h"
#include "http/responses.h"
#include "people/people_json.h"

namespace orvia::gateway::flows {

namespace {

using http::Access;
using http::Call;

constexpr std::size_t kMaxName = 120;
constexpr std::size_t kMaxCron = 200;
constexpr std::size_t kMaxZone = 100;

std::string now(const Call& call) { return iso8601(call.ctx.config.clock()); }

// For "  ab " the first kept index is 2 and the last 3, giving length 3 - 2 + 1 = 2. Text of
// nothing but whitespace returns early, as there is no first index to count from.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void refuse_field(Call& call, const char* field, const std::string& message) {
  http::send_json(call.res, 400, Json{{"error", message}, {"field", field}});
}

// Loads the latest revision and the activation beside the flow, so callers must hold the database
// lock.
Json full_flow(store::Database& db, const FlowRow& flow, bool with_draft) {
  return flow_json(flow, latest_flow_revision(db, flow.id), load_activation(db, flow.id),
                   with_draft);
}

std::optional<std::int64_t> expected_version(Call& call, const Json& body) {
  const auto found = body.find("expectedVersion");
  // Drafts start at version 1, so 0 cannot name one. A fraction or a number in quotes is refused
  // too, not converted.
  if (found == body.end() || !found->is_number_integer() || found->get<std::int64_t>() < 1) {
    refuse_field(call, "expectedVersion", "expectedVersion must be a whole number of at least 1");
    return std::nullopt;
  }
  return found->get<std::int64_t>();
}

// 422 means the body was well formed but the flow cannot be published or scheduled as it stands; a
// malformed field gets a 400 from refuse_field.
void send_invalid(Call& call, const std::vector<Issue>& issues) {
  http::send_json(call.res, 422, Json{{"error", "invalid_flow"}, {"issues", issues_json(issues)}});
}

void list_flows(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  Json flows = Json::array();
  for (const auto& flow : owned_flows(db, call.me().oid)) {
    flows.push_back(full_flow(db, flow, false));
  }
  http::send_json(call.res, 200, Json{{"flows", std::move(flows)}});
}

// Idempotent on operationKey: a resubmit with the same name answers the flow it created.
void create_flow(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto name = body->value("name", Json());
  if (!name.is_string() || trimmed(name.get<std::string>()).empty() ||
      trimmed(name.get<std::string>()).size() > kMaxName) {
    return refuse_field(call, "name", "name must be 1 to 120 characters");
  }
  const auto key = body->value("operationKey", Json());
  if (!key.is_string() || !routes::is_uuid(key.get<std::string>())) {
    return refuse_field(call, "operationKey", "operationKey must be a UUID");
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // Lowered before both the look-up and the insert, so a retry that sends the same UUID in
  // capitals still finds its flow.
  const std::string operation_key = lower(key.get<std::string>());
  if (auto existing = flow_by_operation(db, call.me().oid, operation_key)) {
    // The same key with another name is a different request, not a retry, so it is refused instead
    // of being answered with a flow the caller did not ask for.
    if (existing->name != trimmed(name.get<std::string>())) {
      return http::send_error(call.res, 409, "flow_operation_conflict");
    }
    return http::send_json(call.res, 200, Json{{"flow", full_flow(db, *existing, true)}});
  }
  const auto created_at = now(call);
  // The values go in by position. The 1 is the first draft version, the null an empty definition,
  // and one clock reading serves as both timestamps.
  FlowRow flow{auth::random_uuid(),
               call.me().oid,
               trimmed(name.get<std::string>()),
               operation_key,
               1,
               nullptr,
               empty_layout(),
               manual_trigger(),
               created_at,
               created_at};
  insert_flow(db, flow);
  http::send_json(call.res, 201, Json{{"flow", full_flow(db, flow, true)}});
}

void read_flow(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  // No else is needed: find_flow has sent the 404.
  if (auto flow = find_flow(call)) {
    http::send_json(call.res, 200, Json{{"flow", full_flow(db, *flow, true)}});
  }
}

// A draft is saved whole or not at all; its steps are checked only when it is published, but the
// shapes every reader relies on are checked here.
bool valid_draft_shapes(Call& call, const Json& body) {
  const auto definition = body.value("definition", Json());
  if (!definition.is_null() && !definition.is_object()) {
    refuse_field(call, "definition", "definition must be an object or null");
    return false;
  }
  if (!body.value("layout", Json()).is_object()) {
    refuse_field(call, "layout", "layout must be an object");
    return false;
  }
  const auto trigger = body.value("trigger", Json());
  // A trigger that is missing or not an object gets an empty kind and so ends in the refusal
  // below.
  const auto kind = trigger.is_object() ? trigger.value("kind", "") : "";
  if (kind == "manual") return true;
  // Call it only once the trigger is known to be an object, since value() throws on anything else.
  // The condition below tests the kind first for that reason.
  const auto text_within = [&](const char* key, std::size_t max) {
    const auto value = trigger.value(key, Json());
    return value.is_string() && !value.get<std::string>().empty() &&
           value.get<std::string>().size() <= max;
  };
  if (kind != "schedule" || !text_within("cron", kMaxCron) || !text_within("timezone", kMaxZone) ||
      !trigger.value("inputs", Json()).is_object()) {
    refuse_field(call, "trigger",
                 "trigger must be {kind: \"manual\"} or {kind: \"schedule\", cron, timezone, "
                 "inputs}");
    return false;
  }
  return true;
}

void save_draft(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto expected = expected_version(call, *body);
  if (!expected || !valid_draft_shapes(call, *body)) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto flow = find_flow(call);
  if (!flow) return;
  // Guards against lost updates: if two windows both hold version 3, the first save makes it 4 and
  // the second, still sending 3, gets the 409 and overwrites nothing.
  if (flow->draft_version != *expected) return http::send_error(call.res, 409, "draft_changed");
  flow->draft_version += 1;
  // The cron and every other value are stored exactly as sent.
  flow->definition = (*body)["definition"];
  flow->layout = (*body)["layout"];
  flow->trigger = (*body)["trigger"];
  flow->updated_at = now(call);
  update_draft(db, *flow);
  http::send_json(call.res, 200, Json{{"draft", draft_json(*flow)}});
}

// What a revision's behaviour is known by: the hash of its definition's canonical JSON.
std::expected<std::string, std::string> behavior_hash(const Json& definition) {
  // Layout and trigger are left out, so moving steps around or changing the schedule keeps the
  // hash the same.
  return agents::canonical_hash(definition);
}

void publish_flow(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto expected = expected_version(call, *body);
  if (!expected) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto flow = find_flow(call);
  if (!flow) return;
  // Publishing a version again answers the revision it made.
  if (auto published = flow_revision_by_version(db, flow->id, *expected)) {
    return http::send_json(call.res, 201, Json{{"revision", revision_json(*published)}});
  }
  // Must come after the look-up above. With version 3 published and the draft now at 4, publishing
  // 3 again still answers its revision; had 3 never been published, it would get this 409.
  if (flow->draft_version != *expected) return http::send_error(call.res, 409, "draft_changed");
  if (auto issues =
          publish_issues(flow->definition, flow->trigger, pinned_revisions(db, call.me().oid));
      !issues.empty()) {
    return send_invalid(call, issues);
  }
  auto hash = behavior_hash(flow->definition);
  if (!hash) return http::send_error(call.res, 422, hash.error());
  // Copies the draft as it is now, so later saves leave the revision alone. Publishing does not
  // raise the draft version; the next save does.
  FlowRevisionRow revision{auth::random_uuid(), flow->id,     flow->draft_version, *hash,
                           flow->definition,    flow->layout, flow->trigger,       now(call)};
  insert_flow_revision(db, revision);
  http::send_json(call.res, 201, Json{{"revision", revision_json(revision)}});
}

std::optional<FlowRevisionRow> find_revision(Call& call, const FlowRow& flow,
                                             const std::string& revision_id) {
  // The look-up takes the flow's id too, so a revision of another flow answers 404 even when it
  // exists. An id that is not a UUID gets the same answer without reaching the database.
  auto revision = routes::is_uuid(revision_id)
                      ? load_flow_revision(call.ctx.db, flow.id, lower(revision_id))
                      : std::nullopt;
  if (!revision) http::send_error(call.res, 404, "revision not found");
  return revision;
}

void read_revision(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto flow = find_flow(call);
  if (!flow) return;
  if (auto revision = find_revision(call, *flow, call.params[1])) {
    http::send_json(call.res, 200, Json{{"revision", revision_json(*revision)}});
  }
}

// A flow that was never scheduled is not an error: the answer is a 200 with a null activation.
// Callers hold the lock, as the revision is loaded here.
void send_activation(Call& call, const std::optional<ActivationRow>& activation) {
  const auto revision =
      activation ? load_flow_revision(call.ctx.db, activation->flow_id, activation->revision_id)
                 : std::nullopt;
  http::send_json(call.res, 200, Json{{"activation", activation_json(activation, revision)}});
}

void read_activation(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  if (const auto flow = find_flow(call)) send_activation(call, load_activation(db, flow->id));
}

// Enabling points the schedule at a revision (moving it from another) and computes its next run.
void enable_schedule(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto revision_id = body->value("revisionId", Json());
  if (!revision_id.is_string()) return refuse_field(call, "revisionId", "revisionId is required");
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto flow = find_flow(call);
  if (!flow) return;
  const auto revision = find_revision(call, *flow, revision_id.get<std::string>());
  if (!revision) return;
  if (auto issues = schedule_issues(*revision); !issues.empty()) {
    return send_invalid(call, issues);
  }
  // The next run comes from the published revision's trigger, not the draft's, so editing the
  // draft does not move a schedule that is already enabled.
  ActivationRow activation{flow->id, true, revision->id,
                           next_run_at(revision->trigger, call.ctx.config.clock()), now(call)};
  save_activation(db, activation);
  send_activation(call, activation);
}

// Pausing keeps the revision, so enabling it again needs no choice; runs under way go on.
void pause_schedule(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto flow = find_flow(call);
  if (!flow) return;
  auto activation = load_activation(db, flow->id);
  // There is no revision to keep when the flow was never enabled. Pausing a paused flow, by
  // contrast, succeeds again.
  if (!activation) return http::send_error(call.res, 409, "flow_not_scheduled");
  activation->enabled = false;
  activation->updated_at = now(call);
  save_activation(db, *activation);
  send_activation(call, activation);
}

}  // namespace

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<FlowRow> find_flow(Call& call) {
  const auto& id = call.params[0];
  // The UUID check comes first, so malformed text never reaches the store, and lowering the id
  // lets a path in capitals match.
  auto flow = routes::is_uuid(id) ? load_flow(call.ctx.db, lower(id)) : std::nullopt;
  if (!flow || flow->owner_oid != call.me().oid) {
    http::send_error(call.res, 404, "flow not found");
    return std::nullopt;
  }
  return flow;
}

void add_flow_routes(http::Router& router, agents::RunEngine& runs) {
  // The group matches a single path segment and becomes params[0], which find_flow reads; in the
  // revision route the second group becomes params[1].
  const std::string flow = "/chat/flows/([^/]+)";
  router.add("GET", "/chat/flows", Access::signed_in, list_flows);
  router.add("POST", "/chat/flows", Access::signed_in, create_flow);
  router.add("GET", flow, Access::signed_in, read_flow);
  router.add("PUT", flow + "/draft", Access::signed_in, save_draft);
  router.add("POST", flow + "/publish", Access::signed_in, publish_flow);
  router.add("GET", flow + "/revisions/([^/]+)", Access::signed_in, read_revision);
  router.add("GET", flow + "/activation", Access::signed_in, read_activation);
  router.add("POST", flow + "/activation", Access::signed_in, enable_schedule);
  router.add("POST", flow + "/pause", Access::signed_in, pause_schedule);
  // The run engine is merely passed on: the handlers above do not use it.
  add_flow_run_routes(router, runs);
}

}  // namespace orvia::gateway::flows
