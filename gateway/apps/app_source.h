#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/app_files.h"
#include "apps/draft_store.h"
#include "context.h"
#include "http/responses.h"

namespace orvia::gateway::routes {

// The file a frame opens first: "index.html" when the app has one, else its first HTML file by
// path, else its first file.
std::string entry_path(const std::vector<AppFile>& files);

// A source answer for a saved version: `version`, `cdnBase` (the absolute base of its files on
// the artifact origin with the version's key, from the listener's bound address), `entryPath` and
// `files` (contents only when asked). The caller holds the database lock.
http::Json version_source(const Context& ctx, const std::string& app_id, std::int64_t version,
                          bool with_content);

// The same for the draft: `version` is the latest version it builds on, `draftRevision` its
// revision, and `cdnBase` the revision's own base with its key.
http::Json draft_source(const Context& ctx, const std::string& app_id, std::int64_t latest_version,
                        const draft_store::Draft& draft, const std::vector<AppFile>& files,
                        bool with_content);

}  // namespace orvia::gateway::routes
