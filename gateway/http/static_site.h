#pragma once

#include <filesystem>
#include <optional>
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

// The build names every content-hashed file `<name>-<8-character hash>.<ext>` inside an
// `assets/` or `chunks/` folder: such a file never changes under its name.
bool is_content_hashed(const std::filesystem::path& file);

// Hashed files are kept for a year without asking again; anything else (the document, module
// entries, /config.js) is revalidated on every use, so a new build is picked up at once.
std::string_view cache_control(const std::filesystem::path& file);

// A strong validator from the file's size and modification time, so a revalidation needs no read.
std::optional<std::string> entity_tag(const std::filesystem::path& file);

// Whether an If-None-Match header names `tag` or is `*`. The comparison is the weak one the
// header calls for: a `W/` before a listed tag is ignored.
bool if_none_match_hits(std::string_view header, std::string_view tag);

void serve_static(const Request& req, Response& res, const std::filesystem::path& root,
                  Fallback fallback);

}  // namespace orvia::gateway::http
