/*
 * Stores documents as database rows and reads them back, with the description and the content
 * fetched by separate queries so that a look-up does not load the content. Age is judged when a
 * row is read: an expired document is treated as missing while its row may still be there.
 */
#include "documents/document_store.h"

#include "auth/secrets.h"
#include "clock.h"

namespace orvia::gateway::documents {

std::string media_type_of(std::string_view format) {
  if (format == "pdf") return "application/pdf";
  if (format == "csv") return "text/csv; charset=utf-8";
  if (format == "md") return "text/markdown; charset=utf-8";
  if (format == "xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  return "application/octet-stream";
}

std::string insert_document(store::Database& db, std::string_view owner_oid,
                            std::string_view filename, std::string_view format,
                            std::string_view content, std::string_view now) {
  const std::string id = auth::random_uuid();
  db.prepare(
        "INSERT INTO documents (document_id, owner_oid, filename, format, media_type, content, "
        "created_at) VALUES (?, ?, ?, ?, ?, CAST(? AS BLOB), ?)")
      .bind(1, id)
      .bind(2, owner_oid)
      .bind(3, filename)
      .bind(4, format)
      .bind(5, media_type_of(format))
      .bind(6, content)
      .bind(7, now)
      .run();
  return id;
}

std::optional<DocumentRow> kept_document(store::Database& db, std::string_view document_id,
                                         std::optional<std::string_view> owner_oid,
                                         std::chrono::system_clock::time_point now) {
  // Times are compared as text, so `created_at` must be in the form iso8601 writes. At 31 March
  // 00:00 the cutoff is 1 March 00:00, and a document made at exactly that moment is already gone.
  auto query = db.prepare(
      "SELECT document_id, owner_oid, filename, format, media_type, created_at FROM documents "
      "WHERE document_id = ? AND created_at > ?");
  query.bind(1, document_id).bind(2, iso8601(now - kDocumentLifetime));
  if (!query.step()) return std::nullopt;
  DocumentRow row{query.text(0), query.text(1), query.text(2),
                  query.text(3), query.text(4), query.text(5)};
  // Without an owner the check is skipped, for callers that establish the right to read in another
  // way.
  if (owner_oid && row.owner_oid != *owner_oid) return std::nullopt;
  return row;
}

// Filters by neither owner nor age; ask kept_document first.
std::string document_content(store::Database& db, std::string_view document_id) {
  auto query = db.prepare("SELECT content FROM documents WHERE document_id = ?");
  query.bind(1, document_id).step();
  return query.text(0);
}

}  // namespace orvia::gateway::documents
