#include <algorithm>
#include <array>

#include "apps/app_files.h"
#include "apps/app_path_access.h"
#include "apps/app_store.h"
#include "apps/names.h"
#include "feature_routes.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using app_store::Role;
using http::Access;
using http::Call;
using http::Json;

constexpr std::size_t kMaxNameLength = 120;
constexpr std::size_t kMaxTextLength = 2000;
// Base64 of the 5 MiB file limit, with room for names and JSON framing.
constexpr std::size_t kMaxCreateBodyBytes = 8 * 1024 * 1024;
constexpr std::array<std::string_view, 3> kReportReasons = {"does_not_load", "numbers_wrong",
                                                            "out_of_date"};

std::string now(const Call& call) { return iso8601(call.ctx.config.clock()); }

// Characters, not bytes: UTF-8 continuation bytes are not counted.
std::size_t text_length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::expected<std::optional<std::string>, std::string> optional_text(const Json& body,
                                                                     const char* name,
                                                                     std::size_t max) {
  const auto found = body.find(name);
  if (found == body.end()) return std::nullopt;
  if (!found->is_string()) return std::unexpected(std::string(name) + " must be a string");
  if (text_length(found->get<std::string>()) > max) {
    return std::unexpected(std::string(name) + " is longer than " + std::to_string(max) +
                           " characters");
  }
  return found->get<std::string>();
}

// The manifest as stored: tools that are tool names, a model flag, and who may read app data.
std::expected<std::optional<std::string>, std::string> read_manifest(const Json& body) {
  const auto found = body.find("manifest");
  if (found == body.end() || found->is_null()) return std::nullopt;
  if (!found->is_object()) return std::unexpected("manifest must be an object");
  Json manifest = {{"tools", Json::array()}, {"llm", false}};
  if (const auto tools = found->find("tools"); tools != found->end()) {
    if (!tools->is_array()) return std::unexpected("manifest.tools must be an array");
    for (const auto& tool : *tools) {
      if (!tool.is_string() || !is_action_name(tool.get<std::string>())) {
        return std::unexpected("manifest.tools must hold tool names");
      }
      manifest["tools"].push_back(tool);
    }
  }
  if (const auto llm = found->find("llm"); llm != found->end()) {
    if (!llm->is_boolean()) return std::unexpected("manifest.llm must be a boolean");
    manifest["llm"] = *llm;
  }
  if (const auto data = found->find("data"); data != found->end()) {
    const auto admins = data->find("admins");
    if (!data->is_object() || (admins != data->end() && *admins != "editors")) {
      return std::unexpected("manifest.data.admins may only be \"editors\"");
    }
    manifest["data"] = admins == data->end() ? Json::object() : Json{{"admins", "editors"}};
  }
  return manifest.dump();
}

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
  if (!call.me().admin) return no_app_access(call);
  auto guard = call.ctx.db.lock();
  http::send_json(
      call.res, 200,
      Json{{"apps", app_store::list(call.ctx.db, app_store::Scope::governance, call.me().oid)}});
}

void answer_created(Call& call, const std::string& app_id) {
  http::send_json(
      call.res, 201,
      Json{{"appId", app_id}, {"app", *app_store::summary(call.ctx.db, app_id, call.me().oid)}});
}

void copy_template(Call& call, const Json& from) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const std::string source = from.is_string() ? from.get<std::string>() : "";
  if (!is_uuid(source)) return no_app_access(call);
  const auto original = app_store::summary(db, source, call.me().oid);
  if (!original || !(*original)["isTemplate"].get<bool>() || (*original)["tier"] != "artifact") {
    return no_app_access(call);
  }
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
  if (const auto from = body->find("fromTemplate"); from != body->end()) {
    return copy_template(call, *from);
  }
  const auto name = body->find("name");
  if (name == body->end() || !name->is_string() ||
      name->get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos) {
    return http::send_error(call.res, 400, "name is required");
  }
  if (text_length(name->get<std::string>()) > kMaxNameLength) {
    return http::send_error(call.res, 400, "name is longer than 120 characters");
  }
  const auto description = optional_text(*body, "description", kMaxTextLength);
  if (!description) return http::send_error(call.res, 400, description.error());
  const auto manifest = read_manifest(*body);
  if (!manifest) return http::send_error(call.res, 400, manifest.error());
  const auto files_field = body->find("files");
  auto files = read_app_files(files_field == body->end() ? Json() : *files_field);
  if (!files) return http::send_error(call.res, 400, files.error());
  app_store::NewApp app{
      .owner_oid = call.me().oid,
      .name = name->get<std::string>(),
      .description = description->value_or(""),
      .manifest = *manifest,
      .files = std::move(*files),
  };
  auto guard = call.ctx.db.lock();
  answer_created(call, app_store::create(call.ctx.db, app, now(call)));
}

void read_app(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  const auto& id = call.params[0];
  const Role role = is_uuid(id) ? app_store::role_of(db, id, call.me().oid) : Role::none;
  const auto app =
      role == Role::none ? std::nullopt : app_store::read_counting_view(db, id, call.me().oid);
  if (!app) return no_app_access(call);
  constexpr std::array<std::string_view, 4> kRoleNames = {"none", "viewer", "editor", "owner"};
  Json detail = {{"app", *app},
                 {"callerRole", kRoleNames[static_cast<std::size_t>(role)]},
                 {"manifest", app->value("manifest", Json())},
                 {"members", app_store::members(db, id)}};
  http::send_json(call.res, 200, detail);
}

void update_app(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto name = optional_text(*body, "name", kMaxNameLength);
  if (!name) return http::send_error(call.res, 400, name.error());
  if (*name && name->value().find_first_not_of(" \t\r\n") == std::string::npos) {
    return http::send_error(call.res, 400, "name is required");
  }
  const auto description = optional_text(*body, "description", kMaxTextLength);
  if (!description) return http::send_error(call.res, 400, description.error());
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::editor);
  if (!id) return;
  app_store::update_details(call.ctx.db, *id, *name, *description, now(call));
  http::send_json(call.res, 200,
                  Json{{"app", *app_store::summary(call.ctx.db, *id, call.me().oid)}});
}

void remove_app(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::owner);
  if (!id) return;
  app_store::remove(call.ctx.db, *id);
  http::send_json(call.res, 200, Json{{"ok", true}});
}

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
      const auto oid = member.is_object() ? member.value("oid", Json()) : Json();
      const auto role = member.is_object() ? member.value("role", Json("viewer")) : Json();
      if (!oid.is_string() || !app_store::is_active_person(db, oid.get<std::string>())) {
        return "add must name people in the directory";
      }
      if (role != "viewer" && role != "editor") return "role must be viewer or editor";
      if (oid == call.me().oid) return "the owner is not added as a member";
    }
    for (const auto& member : *add) {
      app_store::add_member(db, id, member["oid"].get<std::string>(),
                            member.value("role", std::string("viewer")));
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
  const auto refused = store::in_transaction(db, [&] { return share_change(call, *id, *body); });
  if (refused) return http::send_error(call.res, 400, *refused);
  http::send_json(call.res, 200,
                  Json{{"app", *app_store::summary(db, *id, call.me().oid)},
                       {"members", app_store::members(db, *id)}});
}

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
  if (!reason.is_string() ||
      std::ranges::find(kReportReasons, reason.get<std::string>()) == kReportReasons.end()) {
    return http::send_error(call.res, 400,
                            "reason must be does_not_load, numbers_wrong or out_of_date");
  }
  const auto note = optional_text(*body, "note", kMaxTextLength);
  if (!note) return http::send_error(call.res, 400, note.error());
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  app_store::add_report(call.ctx.db, *id, call.me().oid, reason.get<std::string>(), *note,
                        now(call));
  http::send_json(call.res, 201, Json{{"ok", true}});
}

void app_source(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  const auto latest = app_store::latest_version(call.ctx.db, *id);
  const auto version =
      http::integer_param(call.req, call.res, "version", latest, 1,
                          std::max<std::int64_t>(latest, 1), "version must be a saved version");
  if (!version) return;
  const bool with_content = call.req.get_param_value("content") == "1";
  auto files = Json::array();
  for (const auto& file : app_store::files(call.ctx.db, *id, *version)) {
    Json entry = {{"path", file.path}, {"encoding", file.encoding}};
    if (with_content) entry["content"] = file.content;
    files.push_back(std::move(entry));
  }
  http::send_json(call.res, 200, Json{{"version", *version}, {"files", std::move(files)}});
}

void app_versions(Call& call) {
  auto guard = call.ctx.db.lock();
  const auto id = app_for(call, Role::viewer);
  if (!id) return;
  http::send_json(call.res, 200, Json{{"versions", app_store::versions(call.ctx.db, *id)}});
}

}  // namespace

void add_app_catalog_routes(http::Router& router) {
  constexpr auto kApp = "/api/apps/([^/]+)";
  router.add("GET", "/api/apps", Access::signed_in, list_apps);
  router.add("POST", "/api/apps", Access::signed_in, create_app, kMaxCreateBodyBytes);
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
  router.add("GET", "/api/apps/([^/]+)/source", Access::signed_in, app_source);
  router.add("GET", "/api/apps/([^/]+)/versions", Access::signed_in, app_versions);
}

}  // namespace orvia::gateway::routes
