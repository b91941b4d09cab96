#pragma once

#include "apps/tool_result.h"

namespace orvia::gateway::routes {

// `apps_get_source {app_id, version?, draft?}`: an app's files with their contents, as the
// assistant reads them before changing it. Owners and editors get the draft when one exists,
// everyone else (and `version`) a saved version; `draft: true` insists on the draft.
ToolResult get_app_source(Context& ctx, const std::string& oid, const http::Json& args);

// `apps_publish_artifact`: without `app_id`, creates an app from `name`, `description`, `files`
// and `manifest` exactly as POST /api/apps does. With `app_id` (owner or editor), one of: `files`
// replacing the draft's files; `patch_files` and/or `delete_paths` changing them (a draft starts
// from the latest version); `from_draft: true` publishing the draft as the next version.
ToolResult publish_artifact(Context& ctx, const std::string& oid, const http::Json& args);

}  // namespace orvia::gateway::routes
