#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "http/responses.h"

namespace orvia::gateway::routes {

inline constexpr std::size_t kMaxAppFiles = 50;
inline constexpr std::size_t kMaxAppBytes = 5 * 1024 * 1024;

struct AppFile {
  std::string path;
  std::string encoding;  // "utf8" or "base64"
  std::string content;   // as sent: text, or Base64 of the bytes
};

// A stored file path must be relative and stay inside the app: no leading "/", no drive letter,
// no "." or ".." segment, no empty segment, no backslash, no NUL or other control character.
bool is_safe_file_path(std::string_view path);

// The `files` array of a create request, checked as a whole: at most kMaxAppFiles entries, each
// with a safe, distinct path and valid content, and at most kMaxAppBytes once decoded.
std::expected<std::vector<AppFile>, std::string> read_app_files(const http::Json& files);

}  // namespace orvia::gateway::routes
