/*
 * Builds the answer that tells a client where an app's files are, which one to open and, when
 * asked, what they hold. version_source reads a saved version from the store, while draft_source
 * works on a draft and files handed to it; both start the reply with their version fields and
 * leave the rest to add_files.
 */
#include "apps/app_source.h"

#include <algorithm>

#include "apps/app_store.h"
#include "artifacts/artifact_address.h"

namespace orvia::gateway::routes {

namespace {

using artifacts::FileAddress;
using http::Json;

bool is_html(const AppFile& file) {
  // Takes the text after the last dot of the whole path. For "page.html.txt" that is txt, and a
  // dot in a folder name leaves a slash in the text, so neither matches.
  const auto dot = file.path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = file.path.substr(dot + 1);
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "html" || extension == "htm";
}

Json file_list(const std::vector<AppFile>& files, bool with_content) {
  auto out = Json::array();
  for (const auto& file : files) {
    Json entry = {{"path", file.path}, {"encoding", file.encoding}};
    if (with_content) entry["content"] = file.content;
    out.push_back(std::move(entry));
  }
  return out;
}

void add_files(Json& reply, const Context& ctx, const std::string& base_path,
               const std::vector<AppFile>& files, bool with_content) {
  reply["cdnBase"] = ctx.artifact_base + base_path;
  reply["entryPath"] = entry_path(files);
  reply["files"] = file_list(files, with_content);
}

}  // namespace

std::string entry_path(const std::vector<AppFile>& files) {
  if (std::ranges::any_of(files, [](const AppFile& file) { return file.path == "index.html"; })) {
    return "index.html";
  }
  // Takes the first match in the order given, so callers pass files sorted by path. Only a root
  // index.html wins above; pages/index.html counts as an ordinary page.
  const auto html = std::ranges::find_if(files, is_html);
  if (html != files.end()) return html->path;
  return files.empty() ? "index.html" : files.front().path;
}

Json version_source(const Context& ctx, const std::string& app_id, std::int64_t version,
                    bool with_content) {
  // A platform app's versions are not stored here, so they have no key (and no files to serve).
  const auto key = app_store::address_key(ctx.db, app_id, version).value_or("");
  Json reply = {{"version", version}};
  // The key and the files come from two separate reads, which the caller's lock keeps in step.
  add_files(reply, ctx,
            artifacts::files_base_path(app_id, FileAddress::Kind::version, version, key),
            app_store::files(ctx.db, app_id, version), with_content);
  return reply;
}

Json draft_source(const Context& ctx, const std::string& app_id, std::int64_t latest_version,
                  const draft_store::Draft& draft, const std::vector<AppFile>& files,
                  bool with_content) {
  Json reply = {{"version", latest_version}, {"draftRevision", draft.revision}};
  // Kind::draft goes with the number, since draft revision 3 and version 3 are different sets of
  // files.
  add_files(reply, ctx,
            artifacts::files_base_path(app_id, FileAddress::Kind::draft, draft.revision,
                                       draft.address_key),
            files, with_content);
  return reply;
}

}  // namespace orvia::gateway::routes
