/*
 * Builds the scripted assistant's documents. scripted_document_input gives the arguments of the
 * call, and create_scripted_document later takes such arguments, stores the file, mints a download
 * link and describes the result. The csv text and its preview are generated separately from the
 * same row formulas, so they have to be changed together.
 */
#include "chat/assistant/scripted_documents.h"

#include "clock.h"
#include "documents/document_links.h"
#include "documents/document_store.h"

namespace orvia::gateway::chat {

namespace {

using Json = nlohmann::ordered_json;

// Thirty issues: more rows than the preview shows, so it is marked truncated.
constexpr int kCsvRows = 30;
// Keep this below kCsvRows: csv_preview reports truncation as a fixed true, and a larger value
// would show rows the file does not have.
constexpr int kPreviewRows = 20;

// Keys run from ORV-101 to ORV-130, and points are the row number modulo 5, so row 4 has 4 points
// and row 5 has 0. No field holds a comma or quote, so none is quoted.
std::string csv_content() {
  std::string text = "key,summary,points\n";
  for (int i = 1; i <= kCsvRows; ++i) {
    text += "ORV-" + std::to_string(100 + i) + ",Issue " + std::to_string(i) + "," +
            std::to_string(i % 5) + "\n";
  }
  return text;
}

// Repeats the first rows of csv_content as typed cells, with points as a number, while totalRows
// counts the full file.
Json csv_preview() {
  Json rows = Json::array();
  for (int i = 1; i <= kPreviewRows; ++i) {
    rows.push_back({"ORV-" + std::to_string(100 + i), "Issue " + std::to_string(i), i % 5});
  }
  return {{"sheets", Json::array({{{"name", "Open issues"},
                                   {"columns", {"key", "summary", "points"}},
                                   {"rows", rows},
                                   {"totalRows", kCsvRows},
                                   {"truncated", true}}})},
          {"neutralisedCount", 0}};
}

// The smallest PDF a viewer opens: one empty page.
constexpr std::string_view kPdf =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
    "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
    "trailer<</Root 1 0 R>>\n%%EOF\n";

}  // namespace

// Only md carries content, because create_scripted_document takes the text from the input for that
// format and makes its own for pdf and csv.
Json scripted_document_input(std::string_view format) {
  if (format == "pdf") return {{"filename", "Release policy.pdf"}, {"format", "pdf"}};
  if (format == "md") {
    return {{"filename", "Release notes.md"},
            {"format", "md"},
            {"content", "# Release notes\n\n- Faster sign-in\n- Fixed the export\n"}};
  }
  return {{"filename", "Open issues.csv"}, {"format", "csv"}};
}

Json create_scripted_document(Context& ctx, std::string_view owner_oid, const Json& input,
                              std::chrono::system_clock::time_point now) {
  const std::string format = input.value("format", "csv");
  const std::string filename = input.value("filename", "Document." + format);
  const std::string content = format == "pdf"  ? std::string(kPdf)
                              : format == "md" ? input.value("content", "")
                                               : csv_content();
  // The row is read back after the insert because mint_link works from the stored row, not from
  // the values here. One now serves the insert, the read and the link.
  const std::string id =
      documents::insert_document(ctx.db, owner_oid, filename, format, content, iso8601(now));
  const auto row = documents::kept_document(ctx.db, id, owner_oid, now);
  const Json link = documents::mint_link(ctx, *row, documents::Intent::download, now);
  return {{"documentId", id},        {"filename", filename},
          {"format", format},        {"downloadUrl", link["downloadUrl"]},
          {"bytes", content.size()}, {"expiresAt", link["expiresAt"]},
          {"deduped", false},        {"preview", format == "csv" ? csv_preview() : Json(nullptr)}};
}

}  // namespace orvia::gateway::chat
