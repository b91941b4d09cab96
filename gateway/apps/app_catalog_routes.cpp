/*
 * Answers the app catalog's HTTP calls: listing, creating, reading, changing, sharing, pinning,
 * signalling and reporting apps. A handler for one app reads the body if it needs one, takes the
 * database lock, checks the caller's role through role_on or app_for, and then has app_store do
 * the work. The lock is held until the handler returns, so the role that was checked still stands
 * when the change is written. When app_for returns nothing it has already answered, and the
 * handler just returns. add_app_catalog_routes ties the handlers to their paths and also registers
 * the version, draft and access request routes.
 */
#include <algorithm>
#include <array>

#include "apps/access_request_store.h"
#include "apps/app_detail.h"
#include "apps/app_fields.h"
#include "apps/app_files.h"
#include "apps/app_path_access.h"
#include "apps/app_routes.h"
#include "apps/app_store.h"
#include "feature_routes.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using app_store::Role;
using http::Access;
using http::Call;
using http::Json;

// The error text in report_app repeats these names, so change the two together.
constexpr std::array<std::string_view, 3> kReportReasons = {"does_not_load", "numbers_wrong",
                                                            "out_of_date"};

std::string now(const Call& call) { return iso8601(call.ctx.config.clock()); }

void list_apps(Call& call) {
  const auto scope = app_store::scope_named(call.req.get_param_value("scope"));
  if (!scope) {
    return http::send_error(call.res, 400,
                            "scope must be one of mine, shared, org, templates, pinned");
  }
  auto guard = call.ctx.db.lock();
  http::send_json(call.res, 200,
                  Json{{"apps", app_store::list(call.ctx.db, *scope, call.me().oid)}});
}

void governance(Call& call) {
  // Someone who is not an administrator gets the same answer as for an app they cannot see.
  if (!call.me().admin) return no_app_access(call);
  auto guard = call.ctx.db.lock();
  http::send_json(
      call.res, 200,
      Json{{"apps", app_store::list(call.ctx.db, app_store::Scope::governance, call.me().oid)}});
}

// Expects the database lock to be held already, as copy_template and create_app do. The summary is
// dereferenced without a check because the app was created for this caller under that same lock.
void answer_created(Call& call, const std::string& app_id) {
  http::send_json(
      call.res, 201,
      Json{{"appId", app_id}, {"app", *app_store::summary(call.ctx.db, app_id, call.me().oid)}});
}

// Makes a new app for the caller out of a template. One lock covers the checks, the reads and the
// create, so the copied files belong to the version just looked up.
void copy_template(Call& call, const Json& from) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const std::string source = from.is_string() ? from.get<std::string>() : "";
  if (!is_uuid(source)) return no_app_access(call);
  const auto original = app_store::summary(db, source, call.me().oid);
  // An app that the caller can see but that is no template, or is of another tier, gets the same
  // answer as one that does not exist.
  if (!original || !(*original)["isTemplate"].get<bool>() || (*original)["tier"] != "artifact") {
    return no_app_access(call);
  }
  // Only these fields carry over. Visibility, the template mark and the members are not passed on,
  // so the copy does not inherit who could open the original.
  app_store::NewApp copy{
      .owner_oid = call.me().oid,
      .name = (*original)["name"].get<std::string>(),
      .description = (*original)["description"].get<std::string>(),
      .manifest = app_store::manifest_text(db, source),
      .files = app_store::files(db, source, app_store::latest_version(db, source)),
  };
  answer_created(call, app_store::create(db, copy, now(call)));
}

void create_app(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // The presence of the key decides, not its value: with fromTemplate in the body, any name, files
  // or manifest beside it is ignored, and a null there ends as not found.
  if (const auto from = body->find("fromTemplate"); from != body->end()) {
    return copy_template(call, *from);
  }
  // Checked before the lock is taken, so other calls do not wait while a large body is read
  // through.
  const auto app = read_new_app(*body, call.me().oid);
  if (!app) return http::send_error(call.res, 400, app.error());
  auto guard = call.ctx.db.lock();
  answer_created(call, app_store::create(call.ctx.db, *app, now(call)));
}

void read_app(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto& id = call.params[0];
  const Role role = role_on(call, id);
  // The view is counted only for a caller with some role, so refused reads leave the count alone.
  const auto app =
      role == Role::none ? std::nullopt : app_store::read_counting_view(db, id, call.me().oid);
  if (!app) return no_app_access(call);
  // Indexed by the numeric value of Role, so the order here must follow the enum.
  constexpr std::array<std::string_view, 4> kRoleNames = {"none", "viewer", "editor", "owner"};
  Json detail = {{"app", detail_app(db, *app, role)},
                 {"callerRole", kRoleNames[static_cast<std::size_t>(role)]},
                 {"manifest", app->value("manifest", Json())},
                 {"members", app_store::members(db, id)}};
  http::send_json(call.res, 200, detail);
}

void update_app(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // Stays unset when the body has no name. That differs from an empty name, which goes through
  // app_name and is refused.
  std::optional<std::string> name;
  if (const auto found = body->find("name"); found != body->end()) {
    auto checked = app_name(*found);
    if (!checked) return http::send_error(call.res, 400, checked.error());
    name = std::move(*checked);
  }
  const auto description = optional_text(*body, "description", kMaxAppTextLength);
  if (!description) return http::send_error(call.res, 400, description.error());
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::editor);
  if (!id) return;
  app_store::update_details(call.ctx.db, *id, name, *description, now(call));
  http::send_json(call.res, 200, Json{{"app", caller_detail_app(call, *id)}});
}

void remove_app(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::owner);
  if (!id) return;
  app_store::remove(call.ctx.db, *id);
  http::send_json(call.res, 200, Json{{"ok", true}});
}

// Applies one change and returns the text of a refusal, or nothing on success. The keys are tried
// in the order visibility, isTemplate, add, remove, and only the first one found counts: a body
// with both visibility and add changes just the visibility. Each branch checks its whole input
// before its first write, so a refusal leaves the app as it was.
std::optional<std::string> share_change(Call& call, const std::string& id, const Json& body) {
  auto& db = call.ctx.db;
  if (const auto visibility = body.find("visibility"); visibility != body.end()) {
    if (*visibility != "private" && *visibility != "shared" && *visibility != "org") {
      return "visibility must be private, shared or org";
    }
    app_store::set_visibility(db, id, visibility->get<std::string>(), now(call));
  } else if (const auto is_template = body.find("isTemplate"); is_template != body.end()) {
    if (!is_template->is_boolean()) return "isTemplate must be a boolean";
    app_store::set_template(db, id, is_template->get<bool>(), now(call));
  } else if (const auto add = body.find("add"); add != body.end()) {
    if (!add->is_array()) return "add must be an array";
    for (const auto& member : *add) {
      // An entry that is not an object turns into null here and fails the oid check below instead
      // of throwing.
      const auto oid = member.is_object() ? member.value("oid", Json()) : Json();
      const auto role = member.is_object() ? member.value("role", Json("viewer")) : Json();
      if (!oid.is_string() || !app_store::is_active_person(db, oid.get<std::string>())) {
        return "add must name people in the directory";
      }
      if (role != "viewer" && role != "editor") return "role must be viewer or editor";
      // share_app lets only the owner get this far, so the caller's oid is the owner's.
      if (oid == call.me().oid) return "the owner is not added as a member";
    }
    // A second pass over the same list, so that a bad last entry also keeps the earlier ones from
    // being added.
    for (const auto& member : *add) {
      const auto oid = member["oid"].get<std::string>();
      app_store::add_member(db, id, oid, member.value("role", std::string("viewer")));
      // If the row stayed, pending would list the request again as soon as the person was removed
      // from the app.
      access_request_store::clear(db, id, oid);
    }
  } else if (const auto remove = body.find("remove"); remove != body.end()) {
    if (!remove->is_array()) return "remove must be an array";
    for (const auto& oid : *remove) {
      if (!oid.is_string()) return "remove must hold oids";
    }
    for (const auto& oid : *remove) app_store::remove_member(db, id, oid.get<std::string>());
  } else {
    return "send one of visibility, isTemplate, add or remove";
  }
  return std::nullopt;
}

void share_app(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto id = app_for(call, Role::owner);
  if (!id) return;
  // One call may add or remove several members, so the writes are grouped in a transaction.
  const auto refused = store::in_transaction(db, [&] { return share_change(call, *id, *body); });
  if (refused) return http::send_error(call.res, 400, *refused);
  http::send_json(
      call.res, 200,
      Json{{"app", caller_detail_app(call, *id)}, {"members", app_store::members(db, *id)}});
}

// Serves both PUT and DELETE on the pin path, with on telling them apart. The viewer role is
// enough because a pin is stored for the caller and not for the app as a whole.
void pin_app(Call& call, bool on) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  app_store::set_pinned(call.ctx.db, *id, call.me().oid, on, now(call));
  http::send_json(call.res, 200, Json{{"pinned", on}});
}

void signal_app(Call& call, bool on) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  // A missing kind becomes null, which equals neither name and so gets the 400.
  const auto kind = body->value("kind", Json());
  if (kind != "uses" && kind != "not_for_me") {
    return http::send_error(call.res, 400, "kind must be uses or not_for_me");
  }
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  if (on) {
    app_store::record_signal(call.ctx.db, *id, call.me().oid, kind.get<std::string>(), now(call));
  } else {
    app_store::clear_signal(call.ctx.db, *id, call.me().oid, kind.get<std::string>());
  }
  // Read again after the write, so the answer carries the new count and both marks; recording one
  // kind can clear the other.
  const auto app = *app_store::summary(call.ctx.db, *id, call.me().oid);
  http::send_json(call.res, 200,
                  Json{{"usesCount", app["usesCount"]},
                       {"youSignalled", app["youSignalled"]},
                       {"notForMe", app["notForMe"]}});
}

void report_app(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto reason = body->value("reason", Json());
  // The type is tested first because get would throw on a value that is not a string.
  if (!reason.is_string() ||
      std::ranges::find(kReportReasons, reason.get<std::string>()) == kReportReasons.end()) {
    return http::send_error(call.res, 400,
                            "reason must be does_not_load, numbers_wrong or out_of_date");
  }
  const auto note = optional_text(*body, "note", kMaxAppTextLength);
  if (!note) return http::send_error(call.res, 400, note.error());
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  app_store::add_report(call.ctx.db, *id, call.me().oid, reason.get<std::string>(), *note,
                        now(call));
  http::send_json(call.res, 201, Json{{"ok", true}});
}

}  // namespace

void add_app_catalog_routes(http::Router& router) {
  // The group ends up in call.params[0]. It stops at a slash, so it cannot take in the rest of a
  // path such as /api/apps/x/share.
  constexpr auto kApp = "/api/apps/([^/]+)";
  router.add("GET", "/api/apps", Access::signed_in, list_apps);
  // Has a body limit of its own because this body carries the app's files.
  router.add("POST", "/api/apps", Access::signed_in, create_app, kMaxAppBodyBytes);
  // This path also fits kApp, whose GET handler would take governance for an app id, so it is
  // registered ahead of that one.
  router.add("GET", "/api/apps/governance", Access::signed_in, governance);
  router.add("GET", kApp, Access::signed_in, read_app);
  router.add("PATCH", kApp, Access::signed_in, update_app);
  router.add("DELETE", kApp, Access::signed_in, remove_app);
  router.add("POST", "/api/apps/([^/]+)/share", Access::signed_in, share_app);
  router.add("PUT", "/api/apps/([^/]+)/pin", Access::signed_in,
             [](Call& call) { pin_app(call, true); });
  router.add("DELETE", "/api/apps/([^/]+)/pin", Access::signed_in,
             [](Call& call) { pin_app(call, false); });
  router.add("POST", "/api/apps/([^/]+)/signal", Access::signed_in,
             [](Call& call) { signal_app(call, true); });
  router.add("DELETE", "/api/apps/([^/]+)/signal", Access::signed_in,
             [](Call& call) { signal_app(call, false); });
  router.add("POST", "/api/apps/([^/]+)/report", Access::signed_in, report_app);
  add_app_version_routes(router);
  add_app_draft_routes(router);
  add_access_request_routes(router);
}

}  // namespace orvia::gateway::routes
