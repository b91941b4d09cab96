/*
 * Keeps at most one load failure report per app in app_broken_reports, which set inserts or
 * overwrites, read fetches and clear deletes.
 */
#include "apps/broken_report_store.h"

namespace orvia::gateway::routes::broken_report_store {

using store::Database;

std::optional<BrokenReport> read(Database& db, const std::string& app_id) {
  auto query = db.prepare(
      "SELECT broken_since, file, line, message FROM app_broken_reports WHERE app_id = ?");
  if (!query.bind(1, app_id).step()) return std::nullopt;
  BrokenReport report{query.optional_text(0), query.optional_text(1), std::nullopt,
                      query.optional_text(3)};
  // A NULL line stays unset, so a report without a line number can be told from one that has it.
  if (!query.is_null(2)) report.line = query.integer(2);
  return report;
}

void set(Database& db, const std::string& app_id, const BrokenReport& report) {
  // Numbered parameters let one bound value serve both the insert and the update.
  auto upsert = db.prepare(
      "INSERT INTO app_broken_reports (app_id, broken_since, file, line, message) "
      "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (app_id) DO UPDATE SET broken_since = ?2, "
      "file = ?3, line = ?4, message = ?5");
  upsert.bind(1, app_id).bind(2, report.since).bind(3, report.file).bind(5, report.message);
  if (report.line) {
    upsert.bind(4, *report.line);
  } else {
    // Binding null also erases the line of an earlier report, which the update would otherwise
    // leave beside the new message.
    upsert.bind(4, std::nullopt);
  }
  upsert.run();
}

void clear(Database& db, const std::string& app_id) {
  db.prepare("DELETE FROM app_broken_reports WHERE app_id = ?").bind(1, app_id).run();
}

}  // namespace orvia::gateway::routes::broken_report_store
