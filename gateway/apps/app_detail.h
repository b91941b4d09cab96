#pragma once

#include "apps/app_store.h"
#include "http/responses.h"
#include "http/router.h"

namespace orvia::gateway::routes {

// The `app` of a detail answer: the caller's summary plus, for owners and editors, the draft
// (`has_draft`, and `draft_revision`, `draft_updated_by`, `draft_updated_at` while one exists),
// and for everyone the broken report (`broken_for_everyone`, and `broken_since`, `broken_file`,
// `broken_line`, `broken_message` where known).
http::Json detail_app(store::Database& db, http::Json summary, app_store::Role role);

// The same for the caller of a change they were allowed to make (so they can still see the app).
http::Json caller_detail_app(http::Call& call, const std::string& app_id);

}  // namespace orvia::gateway::routes
