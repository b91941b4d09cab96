/*
 * Stores uploaded files as rows in chat_attachments and serves them back as downloads. An upload
 * passes the type and empty-body checks, gets a random id and a cleaned file name, and is saved
 * under the caller's oid; the reply carries the id that the download route takes. Both handlers
 * hold the database lock while they use the table.
 */
#include <algorithm>
#include <array>
#include <cctype>

#include "auth/secrets.h"
#include "chat/routes/chat_routes.h"
#include "http/content_disposition.h"
#include "http/request_target.h"

namespace orvia::gateway::chat {

namespace {

using http::Access;
using http::Call;

// 10,485,760 bytes. The router enforces it as the upload route's body limit, so upload() has no
// size check of its own.
constexpr std::size_t kMaxAttachmentBytes = 10 * 1024 * 1024;
constexpr std::size_t kMaxFilenameBytes = 255;

// The count is part of the type, so it changes with the list. Set too high, it would leave an
// empty entry at the end, which a request without a content type would match.
constexpr std::array<std::string_view, 18> kAcceptedTypes = {
    "image/png",
    "image/jpeg",
    "image/gif",
    "image/webp",
    "application/pdf",
    "text/plain",
    "text/markdown",
    "text/csv",
    "text/tab-separated-values",
    "text/html",
    "text/css",
    "text/javascript",
    "application/javascript",
    "application/json",
    "application/x-yaml",
    "text/yaml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
};

// Drops parameters and the spaces before them: "text/csv ; charset=utf-8" becomes "text/csv".
// Without a semicolon, find gives npos and substr keeps the whole value.
std::string media_type_of(const http::Request& req) {
  std::string type = req.get_header_value("Content-Type");
  type = type.substr(0, type.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  return type;
}

// The last path segment of the sent name, without control characters; never empty.
std::string clean_filename(const std::string& encoded) {
  // Decoded before the path is cut, or an encoded separator would slip through: "..%2Fplan.csv"
  // becomes "../plan.csv" and then "plan.csv".
  std::string name = http::percent_decoded(encoded);
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) {
    name = name.substr(slash + 1);
  }
  // Without the cast, the bytes of a UTF-8 letter are negative where char is signed, would count
  // as below 0x20 and be erased.
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  if (name.size() > kMaxFilenameBytes) name.resize(kMaxFilenameBytes);
  // Reached by a missing header, a name ending in a slash ("a/" leaves nothing) or one made up of
  // control characters.
  if (name.empty() || name == "." || name == "..") return "attachment";
  return name;
}

void upload(Call& call) {
  const std::string type = media_type_of(call.req);
  if (std::find(kAcceptedTypes.begin(), kAcceptedTypes.end(), type) == kAcceptedTypes.end()) {
    return http::send_error(call.res, 400, "this file type cannot be attached");
  }
  if (call.req.body.empty()) return http::send_error(call.res, 400, "the file is empty");
  const std::string id = auth::random_uuid();
  const std::string filename = clean_filename(call.req.get_header_value("X-Attachment-Filename"));
  auto& db = call.ctx.db;
  // Taken only after the checks and the name cleaning, so a refused upload never holds the lock.
  auto guard = db.lock();
  auto insert = db.prepare(
      "INSERT INTO chat_attachments (id, owner_oid, filename, media_type, content, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(1, id).bind(2, call.me().oid).bind(3, filename).bind(4, type);
  insert.bind(5, std::string_view(call.req.body)).bind(6, iso8601(call.ctx.config.clock()));
  insert.run();
  http::send_json(call.res, 201,
                  Json{{"attachment", {{"id", id}, {"mediaType", type}, {"filename", filename}}}});
}

void download(Call& call) {
  auto& db = call.ctx.db;
  auto guard = db.lock();
  auto query = db.prepare(
      "SELECT filename, media_type, content FROM chat_attachments WHERE id = ? AND owner_oid = ?");
  // With the owner in the query, another person's attachment gives the same 404 as an unknown id.
  if (!query.bind(1, call.params[0]).bind(2, call.me().oid).step()) {
    return http::send_error(call.res, 404, "attachment not found");
  }
  const std::string filename = query.text(0);
  // Served as a download that the browser may not sniff into something it would run.
  call.res.set_header("Content-Disposition", http::content_disposition("attachment", filename));
  call.res.set_header("X-Content-Type-Options", "nosniff");
  call.res.set_header("Cache-Control", "private, no-store");
  call.res.status = 200;
  // The body comes first and the type second, the reverse of the column order in the query.
  call.res.set_content(query.text(2), query.text(1));
}

}  // namespace

void add_attachment_routes(http::Router& router) {
  // The composer's limit, above the gateway's usual request body limit.
  router.add("POST", "/chat/attachments", Access::signed_in, upload, kMaxAttachmentBytes);
  router.add("GET", "/chat/attachments/([^/]+)", Access::signed_in, download);
}

}  // namespace orvia::gateway::chat
