/*
 * Extends an app summary, taken by value, with draft state and the broken report, each read from
 * its own store by the summary's appId.
 */
#include "apps/app_detail.h"

#include "apps/app_path_access.h"
#include "apps/broken_report_store.h"
#include "apps/draft_store.h"

namespace orvia::gateway::routes {

using http::Json;

Json detail_app(store::Database& db, Json summary, app_store::Role role) {
  const auto app_id = summary["appId"].get<std::string>();
  // This relies on roles being ordered, with editor above viewer. Below editor has_draft is absent
  // rather than false, so nothing about drafts shows.
  if (role >= app_store::Role::editor) {
    const auto draft = draft_store::read(db, app_id);
    summary["has_draft"] = draft.has_value();
    if (draft) {
      summary["draft_revision"] = draft->revision;
      summary["draft_updated_by"] = draft->updated_by;
      summary["draft_updated_at"] = draft->updated_at;
    }
  }
  const auto broken = broken_report_store::read(db, app_id);
  summary["broken_for_everyone"] = broken.has_value();
  if (broken) {
    if (broken->since) summary["broken_since"] = *broken->since;
    if (broken->file) summary["broken_file"] = *broken->file;
    if (broken->line) summary["broken_line"] = *broken->line;
    if (broken->message) summary["broken_message"] = *broken->message;
  }
  return summary;
}

Json caller_detail_app(http::Call& call, const std::string& app_id) {
  // The summary is dereferenced without a check, hence the need for a caller who can see the app.
  return detail_app(call.ctx.db, *app_store::summary(call.ctx.db, app_id, call.me().oid),
                    role_on(call, app_id));
}

}  // namespace orvia::gateway::routes
