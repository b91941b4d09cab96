#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.h"

namespace orvia::gateway::documents {

// Documents are kept this long; an older one is gone.
inline constexpr auto kDocumentLifetime = std::chrono::days(30);

struct DocumentRow {
  std::string document_id;
  std::string owner_oid;
  std::string filename;
  std::string format;
  std::string media_type;
  std::string created_at;
};

// The media type a document of this format is served as.
std::string media_type_of(std::string_view format);

std::string insert_document(store::Database& db, std::string_view owner_oid,
                            std::string_view filename, std::string_view format,
                            std::string_view content, std::string_view now);
// The caller's document, unless it is missing, another person's or older than the lifetime.
std::optional<DocumentRow> kept_document(store::Database& db, std::string_view document_id,
                                         std::optional<std::string_view> owner_oid,
                                         std::chrono::system_clock::time_point now);
std::string document_content(store::Database& db, std::string_view document_id);

}  // namespace orvia::gateway::documents
