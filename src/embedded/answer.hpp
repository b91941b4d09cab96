#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvia::embedded {

struct Response {
  std::string path;  // the table entry that answered
  std::string body;  // decompressed bytes
  std::string_view mime_type;
  // "Content-Type" and "X-Content-Type-Options" always; "Content-Security-Policy" for HTML.
  std::vector<std::pair<std::string_view, std::string_view>> headers;
};

// Answers a request of the app-private origin from the asset table. Query and fragment are
// ignored; a path without an entry of its own gets path + "/index.html", else the root
// document, so client-side routes all load "/index.html". Fails only if a blob does not
// decompress, which the build has already ruled out.
std::expected<Response, std::string> answer(std::string_view request_path);

}  // namespace orvia::embedded
