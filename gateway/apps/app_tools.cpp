/*
 * Answers two assistant tools, one that reads an app's source and one that creates or changes an
 * app. Both take loosely typed JSON, so arguments are checked step by step and the first failure
 * returns a ToolError with an HTTP-like status. For an existing app, app_argument comes first and
 * ties the id to the caller's role before any content is read. Edits go to the draft, and a
 * separate from_draft call turns that draft into a saved version; creating an app saves version 1
 * directly.
 */
#include "apps/app_tools.h"

#include <map>

#include "apps/app_fields.h"
#include "apps/app_files.h"
#include "apps/app_path_access.h"
#include "apps/app_source.h"
#include "apps/app_store.h"
#include "apps/draft_store.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

namespace {

using app_store::Role;
using http::Json;

// Built by app_argument once the role check has passed, so holding one means the caller has at
// least the role that was asked for.
struct ToolApp {
  std::string id;
  Role role;
};

ToolError refused(const AppRefusal& refusal) { return {refusal.status, refusal.message}; }

std::expected<ToolApp, ToolError> app_argument(Context& ctx, const std::string& oid,
                                               const Json& args, Role needed) {
  const auto found = args.find("app_id");
  if (found == args.end() || !found->is_string()) {
    return std::unexpected(ToolError{400, "app_id must be a string"});
  }
  const auto id = found->get<std::string>();
  // A malformed id skips the database and counts as no role, so it meets the same refusal as an
  // unknown or unreadable app.
  const Role role = is_uuid(id) ? app_store::role_of(ctx.db, id, oid) : Role::none;
  if (const auto refusal = role_refusal(role, needed)) return std::unexpected(refused(*refusal));
  return ToolApp{id, role};
}

ToolError bad_request(std::string message) { return {400, std::move(message)}; }

// Timestamps come from the configured clock, so replacing that clock controls the times these
// tools store.
std::string now(const Context& ctx) { return iso8601(ctx.config.clock()); }

// Which source the reader asked for: a version number, or the draft (nothing means "whatever an
// editor would change next").
struct SourceChoice {
  // Empty with draft false is the default: an editor or owner gets the draft if there is one,
  // otherwise the latest version.
  std::optional<std::int64_t> version;
  bool draft = false;
};

// Checks types and conflicts only. The number's range is checked in get_app_source, where the
// latest version is known.
std::expected<SourceChoice, ToolError> source_choice(const Json& args) {
  SourceChoice choice;
  if (const auto version = args.find("version"); version != args.end()) {
    if (!version->is_number_integer())
      return std::unexpected(bad_request("version must be a number"));
    choice.version = version->get<std::int64_t>();
  }
  if (const auto draft = args.find("draft"); draft != args.end()) {
    if (!draft->is_boolean()) return std::unexpected(bad_request("draft must be a boolean"));
    choice.draft = draft->get<bool>();
  }
  // Only draft: true conflicts with a version; version 3 with draft: false is accepted and means
  // version 3.
  if (choice.version && choice.draft) {
    return std::unexpected(bad_request("ask for a version or the draft, not both"));
  }
  return choice;
}

ToolResult create_from_tool(Context& ctx, const std::string& oid, const Json& args) {
  const auto app = read_new_app(args, oid);
  if (!app) return std::unexpected(bad_request(app.error()));
  const auto id = app_store::create(ctx.db, *app, now(ctx));
  // The number is fixed because app_store::create saves the given files as version 1.
  return Json{{"appId", id}, {"version", 1}};
}

// The draft's files after a patch: entries replace or add by path, then named paths go.
std::expected<std::vector<AppFile>, ToolError> patched_files(Context& ctx, const std::string& id,
                                                             const Json& args) {
  auto& db = ctx.db;
  // An existing draft is the base, so successive patches build on each other. Without one, the
  // latest saved version is the starting point.
  const auto base = draft_store::read(db, id)
                        ? draft_store::files(db, id)
                        : app_store::files(db, id, app_store::latest_version(db, id));
  // Keying by path keeps one file per path and returns them in path order.
  std::map<std::string, AppFile> files;
  for (const auto& file : base) files.emplace(file.path, file);
  if (const auto patch = args.find("patch_files"); patch != args.end()) {
    const auto entries = read_file_entries(*patch);
    if (!entries) return std::unexpected(bad_request(entries.error()));
    for (const auto& entry : *entries) files.insert_or_assign(entry.path, entry);
  }
  // Deletions run after the patch entries, so a path named in both ends up deleted. From a.html
  // and b.css, patching b.css and c.js and deleting a.html leaves the new b.css and c.js.
  if (const auto deleted = args.find("delete_paths"); deleted != args.end()) {
    if (!deleted->is_array()) return std::unexpected(bad_request("delete_paths must be an array"));
    for (const auto& path : *deleted) {
      if (!path.is_string() || !is_safe_file_path(path.get<std::string>())) {
        return std::unexpected(bad_request("unsafe file path: " + path.dump()));
      }
      // Erasing nothing is an error, so naming the same path twice fails on the second. All edits
      // are made in memory, and an error here leaves the stored draft as it was.
      if (files.erase(path.get<std::string>()) == 0) {
        return std::unexpected(bad_request("no such file: " + path.dump()));
      }
    }
  }
  std::vector<AppFile> out;
  for (auto& [path, file] : files) out.push_back(std::move(file));
  return out;
}

}  // namespace

ToolResult get_app_source(Context& ctx, const std::string& oid, const Json& args) {
  const auto app = app_argument(ctx, oid, args, Role::viewer);
  if (!app) return std::unexpected(app.error());
  const auto choice = source_choice(args);
  if (!choice) return std::unexpected(choice.error());
  // The comparison depends on Role being declared from weakest to strongest. A viewer who insists
  // on the draft is refused, while one who names no source just gets the saved version.
  if (choice->draft && app->role < Role::editor) {
    return std::unexpected(refused(*role_refusal(app->role, Role::editor)));
  }
  auto& db = ctx.db;
  const auto latest = app_store::latest_version(db, app->id);
  // The draft is looked up only for editors and owners who named no version, so asking for a
  // version bypasses it.
  const auto draft =
      app->role >= Role::editor && !choice->version ? draft_store::read(db, app->id) : std::nullopt;
  if (choice->draft && !draft) {
    return std::unexpected(ToolError{404, std::string(draft_store::kNoDraftError)});
  }
  // Relies on app_argument having confirmed read access, because the summary is dereferenced
  // without a check. It also does not count as a view.
  const auto summary = *app_store::summary(db, app->id, oid);
  Json reply = {{"appId", app->id},
                {"name", summary["name"]},
                {"description", summary["description"]},
                {"manifest", summary.value("manifest", Json())},
                {"latestVersion", latest}};
  Json source;
  if (draft) {
    source = draft_source(ctx, app->id, latest, *draft, draft_store::files(db, app->id), true);
  } else {
    const auto version = choice->version.value_or(latest);
    // With latest at 3, versions 1 to 3 pass and 0 or 4 get a 404. With latest at 0 nothing
    // passes, and the message says so.
    if (version < 1 || version > latest) {
      return std::unexpected(ToolError{
          404, latest == 0 ? "this app has no saved version" : "version must be a saved version"});
    }
    source = version_source(ctx, app->id, version, true);
  }
  reply.update(source);
  return reply;
}

ToolResult publish_artifact(Context& ctx, const std::string& oid, const Json& args) {
  // The absence of the key chooses creation. An app_id that is present but null goes on to
  // app_argument and is rejected, so it cannot create an app by accident.
  if (!args.contains("app_id")) return create_from_tool(ctx, oid, args);
  const auto app = app_argument(ctx, oid, args, Role::editor);
  if (!app) return std::unexpected(app.error());
  auto& db = ctx.db;
  // The role check has already shown that the app exists, so false here means a different tier.
  if (!app_store::is_artifact(db, app->id)) {
    return std::unexpected(bad_request("platform apps keep their files on the CDN"));
  }
  const auto from_draft = args.value("from_draft", Json(false));
  if (!from_draft.is_boolean()) return std::unexpected(bad_request("from_draft must be a boolean"));
  const bool replaces = args.contains("files");
  const bool patches = args.contains("patch_files") || args.contains("delete_paths");
  // The three ways of changing an app are counted and exactly one must be used. patch_files with
  // delete_paths counts as 1 and passes; files with from_draft: true counts as 2 and fails;
  // from_draft: false alone counts as 0 and fails.
  if (int(replaces) + int(patches) + int(from_draft.get<bool>()) != 1) {
    return std::unexpected(
        bad_request("send one of files, patch_files and delete_paths, or from_draft"));
  }
  if (from_draft.get<bool>()) {
    const auto version = draft_store::publish(db, app->id, oid, now(ctx));
    if (!version) return std::unexpected(ToolError{404, std::string(draft_store::kNoDraftError)});
    return Json{{"appId", app->id}, {"version", *version}};
  }
  std::vector<AppFile> files;
  if (replaces) {
    auto read = read_app_files(args["files"]);
    if (!read) return std::unexpected(bad_request(read.error()));
    files = std::move(*read);
  } else {
    auto patched = patched_files(ctx, app->id, args);
    if (!patched) return std::unexpected(patched.error());
    // The limits apply to the merged result, since a small patch can still push the whole app over
    // them.
    if (const auto checked = check_app_limits(*patched); !checked) {
      return std::unexpected(bad_request(checked.error()));
    }
    files = std::move(*patched);
  }
  // Stores the complete file set as the draft and returns its revision, not a version number;
  // latest_version stays as it is until from_draft publishes.
  const auto revision = draft_store::write(db, app->id, files, oid, now(ctx));
  return Json{{"appId", app->id}, {"draftRevision", revision}};
}

}  // namespace orvia::gateway::routes
