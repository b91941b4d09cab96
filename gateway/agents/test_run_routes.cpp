/*
 * Starts tests of an agent's saved draft over HTTP and reads them back. start_test checks the
 * request, looks for a retry, compares the draft, applies the limits, then stores a revision with
 * a run that points to it and hands the run's id to the engine. The two read routes refresh the
 * run through the engine and answer in the same JSON shape. The database lock is held from finding
 * the agent to sending the reply, so the checks and the insert see one state.
 */
#include <algorithm>

#include "agents/agent_fields.h"
#include "agents/agent_routes.h"
#include "agents/canonical_json.h"
#include "agents/run_access.h"
#include "agents/run_engine.h"
#include "agents/run_inputs.h"
#include "auth/secrets.h"
#include "people/people_json.h"

namespace orvia::gateway::agents {

namespace {

using http::Access;
using http::Call;

// Tests that may run at once per person, across their agents.
constexpr std::size_t kMaxTestsInFlight = 3;

struct Refusal {
  int status;
  const char* code;
  const char* error;
};

constexpr Refusal kDraftChanged{409, "draft_changed",
                                "The saved draft changed. Review it and test again."};
constexpr Refusal kInFlight{409, "draft_test_in_flight",
                            "This agent already has a run in progress for you."};
constexpr Refusal kOperationConflict{409, "draft_test_operation_conflict",
                                     "This operation key was used for another test."};
constexpr Refusal kFixtureUnavailable{
    409, "draft_test_fixture_unavailable",
    "Testing with no external tools needs the draft's tool access set to none."};
constexpr Refusal kCapacity{429, "draft_test_capacity",
                            "Draft testing is at capacity. Wait for a test to finish."};

void refuse(Call& call, const Refusal& refusal) {
  http::send_json(call.res, refusal.status, Json{{"error", refusal.error}, {"code", refusal.code}});
}

// Upper-case digits do not count, so such a hash is answered with 400 here and not as a changed
// draft later.
bool is_hex64(const Json& value) {
  if (!value.is_string() || value.get<std::string>().size() != 64) return false;
  return std::ranges::all_of(value.get<std::string>(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

// What a saved draft's hash is taken over, as the studio takes it. A draft nested too deep to
// hash matches no hash, as the studio cannot hash it either.
std::string saved_draft_hash(const AgentRow& agent) {
  // The version is hashed too, so the same draft under another version gives another hash. The
  // empty fallback cannot equal a hash that passed is_hex64, which has 64 characters.
  return canonical_hash(Json{{"draft", agent.draft}, {"version", agent.version}}).value_or("");
}

// Needs a run with test_mode set, since it is dereferenced. Behaviour hash and input schema come
// from the run's own revision and show what was tested, while matchesCurrentDraft and
// currentDraftVersion come from the agent as it is now. A revision that cannot be loaded gives an
// empty hash and a null schema.
Json test_run_json(store::Database& db, const RunRow& run, const AgentRow& agent) {
  const auto revision = load_revision(db, run.revision_id);
  auto out = run_json(run, agent.config.value("name", ""));
  out.erase("link");
  out.erase("agentName");
  out["behaviorHash"] = revision ? revision->behavior_hash : "";
  out["mode"] = *run.test_mode;
  out["inputSchema"] = revision ? revision->config.value("inputSchema", Json(nullptr)) : Json();
  out["draftVersion"] = run.draft_version.value_or(0);
  out["matchesCurrentDraft"] = run.draft_hash && *run.draft_hash == saved_draft_hash(agent);
  out["currentDraftVersion"] = agent.version;
  return out;
}

void start_test(Call& call, RunEngine& engine) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // A missing field becomes null and fails the check below; missing inputs count as an empty
  // object.
  const auto hash = body->value("expectedDraftHash", Json());
  const auto mode = body->value("mode", Json());
  const auto inputs = body->value("inputs", Json::object());
  const auto key = body->value("operationKey", Json());
  // The key's type is tested before get, which would throw on anything but a string.
  if (!is_hex64(hash) || (mode != "fixture" && mode != "connected") || !inputs.is_object() ||
      !key.is_string() || !routes::is_uuid(key.get<std::string>())) {
    return http::send_error(call.res, 400,
                            "a test needs expectedDraftHash (64 hex digits), mode fixture or "
                            "connected, an inputs object and an operationKey UUID");
  }
  // Identifies what was asked for, so a retry can be told from a new request under an old key. The
  // agent is not in it and is compared separately.
  const auto digest = sha256_hex(
      *canonical_json(Json{{"expectedDraftHash", hash}, {"inputs", inputs}, {"mode", mode}}));
  auto& db = call.ctx.db;
  // Held until the function returns: a second request with the same key waits here and then finds
  // the first one's run, and two requests cannot both take the last free place.
  auto guard = db.lock();
  auto agent = find_agent(call, Need::change);
  if (!agent) return;
  // A retried request gets the test it started, whatever changed since.
  if (const auto earlier = test_by_operation(db, call.me().oid, key.get<std::string>())) {
    if (earlier->agent_id != agent->id || earlier->request_digest != digest) {
      return refuse(call, kOperationConflict);
    }
    return http::send_json(call.res, 202, Json{{"run", test_run_json(db, *earlier, *agent)}});
  }
  if (hash.get<std::string>() != saved_draft_hash(*agent)) return refuse(call, kDraftChanged);
  // The checks below and the stored revision use this one config, so what is checked is what gets
  // tested.
  const auto config = effective_config(agent->config, agent->draft);
  const auto scope = effective_tool_scope(config);
  // A config without a tool scope is refused as well; only an explicit none will do.
  if (mode == "fixture" && !(scope && (*scope)["mode"] == "none")) {
    return refuse(call, kFixtureUnavailable);
  }
  const auto open = open_runs(db, call.me().oid);
  // An ordinary run of this agent blocks a test too, whereas the capacity check below counts tests
  // alone.
  if (std::ranges::any_of(open, [&](const RunRow& run) { return run.agent_id == agent->id; })) {
    return refuse(call, kInFlight);
  }
  // The new test is not in the list yet, so with 3 open the fourth is refused.
  if (std::ranges::count_if(open, [](const RunRow& run) { return run.test_mode.has_value(); }) >=
      static_cast<std::ptrdiff_t>(kMaxTestsInFlight)) {
    return refuse(call, kCapacity);
  }
  if (auto problem = checked_inputs(config, inputs); !problem.empty()) {
    return http::send_json(call.res, problem.status, problem.body);
  }
  // Worked out before the writes, so a config that cannot be hashed leaves nothing stored.
  auto behaviour = behavior_hash(config);
  if (!behaviour) return http::send_error(call.res, 400, behaviour.error());
  const auto now = iso8601(call.ctx.config.clock());
  // Each test gets a revision of its own with a copy of the config, so later saves do not change
  // what it was started on.
  const RevisionRow revision{auth::random_uuid(), agent->id, std::nullopt, *behaviour, config, now};
  // status keeps its default of running, so the run counts as open from the moment it is inserted.
  RunRow run;
  run.id = auth::random_uuid();
  run.agent_id = agent->id;
  run.revision_id = revision.id;
  run.started_by_oid = call.me().oid;
  run.trigger_kind = "manual";
  run.test_mode = mode.get<std::string>();
  run.inputs = inputs;
  run.draft_hash = hash.get<std::string>();
  run.draft_version = agent->version;
  run.operation_key = key.get<std::string>();
  run.request_digest = digest;
  run.started_at = now;
  // Both rows or neither, with the revision first because the run refers to it.
  store::in_transaction(db, [&] {
    insert_revision(db, revision);
    insert_run(db, run);
  });
  // Called after the transaction, so the run is stored by the time the engine gets its id.
  engine.start(run.id);
  // Answers with the run as built above, not reloaded, so the caller sees it as running and
  // without a thread.
  http::send_json(call.res, 202, Json{{"run", test_run_json(db, run, *agent)}});
}

// Looks only at tests the caller started, so someone else's test of the same agent still leads to
// 404.
void latest_test_run(Call& call, RunEngine& engine) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agent = find_agent(call, Need::change);
  if (!agent) return;
  auto run = latest_test(db, call.me().oid, agent->id);
  if (!run) return http::send_error(call.res, 404, "this agent has not been tested");
  engine.refresh(*run);
  http::send_json(call.res, 200, Json{{"run", test_run_json(db, *run, *agent)}});
}

void read_test_run(Call& call, RunEngine& engine) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto agent = find_agent(call, Need::change);
  if (!agent) return;
  auto run = load_run(db, stored_id(call.params[1]));
  // load_run filters by id alone, so these conditions keep out ordinary runs, tests of another
  // agent and tests by another person. All of them get the same 404, which does not tell which one
  // failed.
  if (!run || !run->test_mode || run->agent_id != agent->id ||
      run->started_by_oid != call.me().oid) {
    return http::send_error(call.res, 404, "test not found");
  }
  engine.refresh(*run);
  http::send_json(call.res, 200, Json{{"run", test_run_json(db, *run, *agent)}});
}

}  // namespace

void add_test_run_routes(http::Router& router, RunEngine& engine) {
  const std::string tests = std::string("/chat/agents/") + kId + "/test-runs";
  // The handlers keep a reference to the engine, so it must outlive the router.
  const auto with = [&engine](void (*handler)(Call&, RunEngine&)) {
    return [&engine, handler](Call& call) { handler(call, engine); };
  };
  router.add("POST", tests, Access::signed_in, with(start_test));
  router.add("GET", tests + "/latest", Access::signed_in, with(latest_test_run));
  router.add("GET", tests + "/" + kId, Access::signed_in, with(read_test_run));
}

}  // namespace orvia::gateway::agents
