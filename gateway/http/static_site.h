#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "http/message.h"

namespace orvia::gateway::http {

enum class Fallback {
  none,        // unknown paths are 404 (CDN stand-in)
  index_html,  // unknown non-script paths load /index.html (client-side routes)
};

struct StaticTarget {
  int status = 404;  // 200 with a file, 403 for a path outside the root, else 404
  std::filesystem::path file;
};

// Where a request path lands under `root`. Directories are never served; a missing script is
// a 404 rather than the HTML fallback, so a broken import fails loudly.
StaticTarget resolve_static(const std::filesystem::path& root, std::string_view request_path,
                            Fallback fallback);

std::string_view mime_type(const std::filesystem::path& file);

void serve_static(const Request& req, Response& res, const std::filesystem::path& root,
                  Fallback fallback);

}  // namespace orvia::gateway::http
