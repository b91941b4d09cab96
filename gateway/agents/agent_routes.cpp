/*
 * Serves the HTTP routes for agents, their drafts and their published revisions. A handler that
 * changes an agent reads the request body first, takes the database lock, resolves the agent
 * through find_agent, alters the loaded row in memory and only then writes it back. The lock is
 * held from the read to the write, so a check on the loaded row still holds when it is saved. What
 * a run does is edited in the draft, which publishing folds into the record, while PATCH writes a
 * separate set of fields straight to the record.
 */
#include "agents/agent_routes.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "agents/agent_fields.h"
#include "agents/canonical_json.h"
#include "agents/departments.h"
#include "agents/publishing.h"
#include "agents/tag_identity.h"
#include "auth/secrets.h"

namespace orvia::gateway::agents {

namespace {

using http::Access;
using http::Call;

constexpr std::string_view kStaleError = "Some of these fields changed since. Nothing was undone.";

// Reads the configured clock, not the system's, so the times in rows follow whatever clock the
// gateway was set up with.
std::string now(const Call& call) { return iso8601(call.ctx.config.clock()); }

// Tells agent_json whether the caller owns the agent, since someone else reading a company agent
// must not be shown its draft.
void send_agent(Call& call, const AgentRow& agent, int status = 200) {
  http::send_json(call.res, status,
                  Json{{"agent", agent_json(agent, agent.owner_oid == call.me().oid)}});
}

// Writes each field of `body` that `allowed` admits into `into`, checked; answers 400 for a
// field it does not admit or a value that fails, and returns false then.
template <typename Allowed>
bool write_fields(Call& call, const Json& body, Allowed allowed, Json& into) {
  // Stops at the first bad field, and by then `into` may already hold the earlier ones. Callers
  // therefore pass a copy that they drop when this returns false.
  for (const auto& [field, value] : body.items()) {
    if (!allowed(field)) {
      http::send_json(call.res, 400,
                      Json{{"error", field + " cannot be written here"}, {"field", field}});
      return false;
    }
    auto checked = checked_value(field, value);
    if (!checked) {
      http::send_json(call.res, 400, Json{{"error", checked.error()}, {"field", field}});
      return false;
    }
    into[field] = std::move(*checked);
  }
  return true;
}

// Gate for creating an agent. A key outside the list, such as "owner", gets a 400 that names it.
bool is_record_field(std::string_view field) {
  return std::ranges::find(kRecordFields, field) != kRecordFields.end();
}

void send_refusal(Call& call, const PublishRefusal& refusal) {
  http::send_json(call.res, refusal.status, Json{{"error", refusal.error}, {"code", refusal.code}});
}

void list_agents(Call& call) {
  // Two forms of one list: scope=workspace adds a role to the agents and leaves out
  // autonomyRelaxed, and any other value gives the plain form.
  const bool workspace = call.req.get_param_value("scope") == "workspace";
  auto& db = call.ctx.db;
  auto guard = db.lock();
  Json agents = Json::array();
  for (const auto& agent : owned_agents(db, call.me().oid)) {
    auto json = agent_json(agent);
    if (workspace) json["role"] = "owner";
    agents.push_back(std::move(json));
  }
  Json body = {{"agents", std::move(agents)}};
  // Tools never act on their own on an unattended run in this gateway.
  if (!workspace) body["autonomyRelaxed"] = false;
  http::send_json(call.res, 200, body);
}

void list_catalog(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  Json agents = Json::array();
  // The caller's own company agents are listed here too, so ownership is worked out per agent.
  for (const auto& agent : company_agents(db)) {
    agents.push_back(agent_json(agent, agent.owner_oid == call.me().oid));
  }
  http::send_json(call.res, 200, Json{{"agents", std::move(agents)}});
}

void list_departments(Call& call) {
  Json list = Json::array();
  for (const auto& d : departments()) list.push_back({{"slug", d.slug}, {"label", d.label}});
  http::send_json(call.res, 200, Json{{"departments", std::move(list)}});
}

void list_tags(Call& call) {
  const auto limit = http::integer_param(call.req, call.res, "limit", 200, 1, 200,
                                         "limit must be a whole number from 1 to 200");
  // integer_param has already answered the request when it yields nothing.
  if (!limit) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agents = owned_agents(db, call.me().oid);
  for (auto& agent : company_agents(db)) {
    // The caller's own company agents are in both lists. Skipping them here keeps their tags from
    // being counted twice.
    if (agent.owner_oid != call.me().oid) agents.push_back(std::move(agent));
  }
  struct Use {
    std::string tag;
    std::int64_t count = 0;
  };
  // Spellings that share an identity key are counted as one tag, as "Month-End" and "MONTH_END"
  // do.
  std::map<std::string, Use> uses;  // by identity key
  for (const auto& agent : agents) {
    for (const auto& tag : agent.config.value("tags", Json::array())) {
      auto& use = uses[tag_identity_key(tag.get<std::string>())];
      // The count is still 0 only at the first use, so the first spelling met is the one shown.
      // The caller's own agents come first in the list, so their spelling wins over another
      // owner's.
      if (use.count++ == 0) use.tag = tag.get<std::string>();
    }
  }
  std::vector<Use> sorted;
  for (auto& [_, use] : uses) sorted.push_back(std::move(use));
  // Most used first. The map hands the tags over in key order and the sort is stable, so equal
  // counts stay in key order and the answer does not shuffle between calls.
  std::ranges::stable_sort(sorted, std::greater{}, &Use::count);
  Json tags = Json::array();
  for (const auto& use : sorted) {
    // cmp_greater_equal compares the unsigned size with the limit by value, without a sign
    // conversion.
    if (std::cmp_greater_equal(tags.size(), *limit)) break;
    tags.push_back({{"tag", use.tag}, {"count", use.count}});
  }
  http::send_json(call.res, 200, Json{{"tags", std::move(tags)}});
}

void create_agent(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // Kept as JSON instead of being read as a string, so a number or null simply matches neither
  // name and gets the 400 below.
  const auto status = body->value("status", Json("draft"));
  if (status != "draft" && status != "published") {
    return http::send_json(
        call.res, 400, Json{{"error", "status must be draft or published"}, {"field", "status"}});
  }
  // status is not a record field, so write_fields would refuse the body if it were still there.
  body->erase("status");
  Json config = default_config();
  if (!write_fields(call, *body, is_record_field, config)) return;
  // Looks in the body and not in config, because config was filled from the defaults before the
  // body was laid over it.
  if (!body->contains("name")) {
    return http::send_json(call.res, 400, Json{{"error", "name is required"}, {"field", "name"}});
  }
  // Runs after all fields are written, so the order of keys in the body does not matter. A manual
  // agent sent with "0 8 * * 1" is stored with a null cron.
  if (config["triggerKind"] != "schedule") config["scheduleCron"] = nullptr;
  const auto when = now(call);
  // The row starts as a draft at version 1 even when the caller asked for "published"; publish
  // moves it on from there.
  AgentRow agent{auth::random_uuid(), call.me().oid, "draft", std::move(config), nullptr, 1,
                 std::nullopt,        when,          when};
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto refused = store::in_transaction(db, [&]() -> std::optional<PublishRefusal> {
    insert_agent(db, agent);
    if (status == "published") {
      if (auto published = publish(db, agent, when); !published) return published.error();
      // The row was inserted before publish changed it in memory, so it has to be written a second
      // time.
      update_agent(db, agent);
    }
    return std::nullopt;
  });
  if (refused) return send_refusal(call, *refused);
  send_agent(call, agent, 201);
}

// `role` is the caller's: "owner", or "user" for someone using a company agent (agents have no
// members yet).
void read_agent(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto agent = find_agent(call, Need::read);
  if (!agent) return;
  const bool owner = agent->owner_oid == call.me().oid;
  http::send_json(call.res, 200,
                  Json{{"agent", agent_json(*agent, owner)}, {"role", owner ? "owner" : "user"}});
}

// The record fields a draft cannot hold: 19 record fields less the 12 overlay fields and toolScope
// leaves these six. A new record field in neither set could be written only when an agent is
// created.
bool is_patch_field(std::string_view field) {
  return field == "visibility" || field == "departments" || field == "tags" ||
         field == "inputSchema" || field == "outputSchema" || field == "iconImageId";
}

void patch_agent(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agent = find_agent(call, Need::change);
  if (!agent) return;
  if (body->contains("status")) {
    const auto wanted = (*body)["status"];
    // Only a published or suspended agent may change status here, and only to one of those two.
    // Asking for the status it already has is accepted.
    const bool pausable = agent->status == "published" || agent->status == "suspended";
    if (!pausable || (wanted != "published" && wanted != "suspended")) {
      return http::send_json(
          call.res, 409,
          Json{{"error", "An agent can only be paused when published and resumed when paused."},
               {"code", "status_change_refused"}});
    }
    // Changes only the loaded row. If a field fails the check below, the handler returns before
    // update_agent and the stored status stays as it was.
    agent->status = wanted.get<std::string>();
    body->erase("status");
  }
  if (!write_fields(call, *body, is_patch_field, agent->config)) return;
  // The version is left alone, as nothing in the draft has changed.
  agent->updated_at = now(call);
  update_agent(db, *agent);
  send_agent(call, *agent);
}

void delete_agent(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agent = find_agent(call, Need::change);
  if (!agent) return;
  // The row is kept. find_agent and read_revision treat an archived agent as not found, even for
  // its owner.
  agent->status = "archived";
  agent->updated_at = now(call);
  update_agent(db, *agent);
  call.res.status = 204;
}

// Every draft write bumps the version the studio's draft hash is taken over.
void write_draft(Call& call, AgentRow& agent, Json draft) {
  // A null draft means that none is saved. The caller's row is changed in place, so an answer
  // built from it afterwards carries the new version. The caller holds the lock.
  agent.draft = std::move(draft);
  ++agent.version;
  agent.updated_at = now(call);
  update_agent(call.ctx.db, agent);
}

// Replaces the whole draft: a field that the last draft held and this body leaves out is gone from
// it.
void save_draft(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // Checked, but kept as sent: publish compares the editor's copy of it byte for byte in
  // canonical JSON, and normalises what it folds into the record.
  Json normalised = Json::object();
  if (!write_fields(call, *body, is_draft_field, normalised)) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  if (auto agent = find_agent(call, Need::change)) {
    write_draft(call, *agent, std::move(*body));
    send_agent(call, *agent);
  }
}

void discard_draft(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  if (auto agent = find_agent(call, Need::change)) {
    write_draft(call, *agent, nullptr);
    send_agent(call, *agent);
  }
}

// Key order and number spelling make no difference, so 2 equals 2.0. A value that has no canonical
// form equals nothing, itself included.
bool same_canonical(const Json& a, const Json& b) {
  const auto left = canonical_json(a);
  const auto right = canonical_json(b);
  return left && right && *left == *right;
}

// Puts several draft fields back at once, or none of them. An entry gives the value the caller
// believes is current and the one to restore.
void revert_draft(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto fields = body->value("fields", Json());
  const auto refuse = [&](std::string error) {
    http::send_json(call.res, 400, Json{{"ok", false}, {"error", std::move(error)}});
  };
  if (!fields.is_array() || fields.empty()) return refuse("fields must be a non-empty list");
  // The shape of every entry is checked before the lock is taken, so the loop further down can
  // read its keys directly.
  for (const auto& entry : fields) {
    if (!entry.is_object() || !entry.contains("field") || !entry["field"].is_string() ||
        !is_draft_field(entry["field"].get<std::string>()) || !entry.contains("expect") ||
        !entry.contains("restore")) {
      return refuse("each field needs a draft field name, expect and restore");
    }
  }
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agent = find_agent(call, Need::change);
  if (!agent) return;
  // Compares with what the editor shows, the record with the draft laid over it, so a field the
  // draft does not hold is checked against the record. It is taken once, so an earlier entry does
  // not affect the check of a later one.
  const auto current = effective_config(agent->config, agent->draft);
  Json stale = Json::array();
  Json draft = agent->draft.is_object() ? agent->draft : Json::object();
  for (const auto& entry : fields) {
    const auto field = entry["field"].get<std::string>();
    // A field missing from the configuration counts as null, so the caller can expect null for it.
    if (!same_canonical(current.value(field, Json(nullptr)), entry["expect"])) {
      // Goes on after a mismatch so that the 409 can list all the stale fields together.
      stale.push_back(field);
      continue;
    }
    if (auto restored = checked_value(field, entry["restore"]); !restored) {
      return refuse(restored.error());
    }
    draft[field] = entry["restore"];  // kept as sent, as a saved draft is
  }
  // Fields that did match were put only in the local draft, which is dropped here unsaved.
  if (!stale.empty()) {
    return http::send_json(call.res, 409,
                           Json{{"ok", false}, {"error", kStaleError}, {"stale", stale}});
  }
  write_draft(call, *agent, std::move(draft));
  http::send_json(call.res, 200, Json{{"ok", true}, {"agent", agent_json(*agent)}});
}

void publish_draft(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto expected = body->value("expectedDraft", Json());
  if (!expected.is_object())
    return http::send_error(call.res, 400, "expectedDraft must be an object");
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agent = find_agent(call, Need::change);
  if (!agent) return;
  // No saved draft counts as an empty one, so a caller with nothing pending sends {} as
  // expectedDraft.
  const Json saved = agent->draft.is_object() ? agent->draft : Json::object();
  if (!same_canonical(saved, expected)) {
    return send_refusal(call, {409,
                               "The saved draft changed since this publish was sent. Reload the "
                               "agent and publish again.",
                               "draft_changed"});
  }
  const auto refused = store::in_transaction(db, [&]() -> std::optional<PublishRefusal> {
    // A refusal leaves before update_agent, so the agent's row is not written with a half-finished
    // publish.
    if (auto published = publish(db, *agent, now(call)); !published) return published.error();
    update_agent(db, *agent);
    return std::nullopt;
  });
  if (refused) return send_refusal(call, *refused);
  send_agent(call, *agent);
}

void published_revision(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agent = find_agent(call, Need::read);
  if (!agent) return;
  if (!agent->published_revision_id) {
    return http::send_error(call.res, 404, "this agent has not been published");
  }
  http::send_json(
      call.res, 200,
      Json{{"revision", revision_json(*load_revision(db, *agent->published_revision_id))}});
}

void read_revision(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto revision = load_revision(db, stored_id(call.params[0]));
  const auto agent = revision ? load_agent(db, revision->agent_id) : std::nullopt;
  // Whatever the reason, the answer is the same 404. Only the owner may read a revision by id,
  // whereas published_revision also serves users of a company agent.
  if (!revision || !revision->published_version || !agent || agent->status == "archived" ||
      agent->owner_oid != call.me().oid) {
    return http::send_error(call.res, 404, "revision not found");
  }
  http::send_json(call.res, 200, Json{{"revision", revision_json(*revision)}});
}

}  // namespace

std::string stored_id(std::string id) {
  // The lambda takes unsigned char because tolower is undefined for a negative char value.
  std::ranges::transform(id, id.begin(), [](unsigned char c) { return std::tolower(c); });
  return id;
}

std::optional<AgentRow> find_agent(Call& call, Need need) {
  auto agent = load_agent(call.ctx.db, stored_id(call.params[0]));
  if (!agent || agent->status == "archived") {
    http::send_error(call.res, 404, "agent not found");
    return std::nullopt;
  }
  // Comes before the sharing test, so owners reach their agents in any status but archived, for
  // reading and for changing.
  if (agent->owner_oid == call.me().oid) return agent;
  // A suspended company agent stays visible to others; one that is still a draft does not.
  const bool shared = agent->config.value("visibility", "") == "company" &&
                      (agent->status == "published" || agent->status == "suspended");
  if (!shared) {
    http::send_error(call.res, 404, "agent not found");
    return std::nullopt;
  }
  // A 403 is given only for an agent the caller can already see. A private one gets the same 404
  // as an unknown id, which does not reveal that it exists.
  if (need == Need::change) {
    http::send_error(call.res, 403, "only the owner can change this agent");
    return std::nullopt;
  }
  return agent;
}

void add_routes(http::Router& router, RunEngine& runs) {
  add_agent_routes(router);
  add_run_routes(router, runs);
  add_test_run_routes(router, runs);
}

void add_agent_routes(http::Router& router) {
  // The group in kId becomes params[0], which find_agent reads. It matches only the UUID shape, so
  // words such as "catalog" and "tags" cannot be taken for an agent id.
  const std::string agent = std::string("/chat/agents/") + kId;
  router.add("GET", "/chat/agents", Access::signed_in, list_agents);
  router.add("POST", "/chat/agents", Access::signed_in, create_agent);
  router.add("GET", "/chat/agents/catalog", Access::signed_in, list_catalog);
  router.add("GET", "/chat/agents/departments", Access::signed_in, list_departments);
  router.add("GET", "/chat/agents/tags", Access::signed_in, list_tags);
  router.add("GET", agent, Access::signed_in, read_agent);
  router.add("PATCH", agent, Access::signed_in, patch_agent);
  router.add("DELETE", agent, Access::signed_in, delete_agent);
  router.add("PUT", agent + "/draft", Access::signed_in, save_draft);
  router.add("DELETE", agent + "/draft", Access::signed_in, discard_draft);
  router.add("POST", agent + "/draft/revert", Access::signed_in, revert_draft);
  router.add("POST", agent + "/publish", Access::signed_in, publish_draft);
  router.add("GET", agent + "/published-revision", Access::signed_in, published_revision);
  router.add("GET", std::string("/chat/agent-revisions/") + kId, Access::signed_in, read_revision);
}

}  // namespace orvia::gateway::agents
