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
// Base64 of the 5 MiB file limit, with room for names and JSON framing.
inline constexpr std::size_t kMaxAppBodyBytes = 8 * 1024 * 1024;

struct AppFile {
  std::string path;
  std::string encoding;  // "utf8" or "base64"
  std::string content;   // as sent: text, or Base64 of the bytes
};

// A stored file path must be relative and stay inside the app: no leading "/", no drive letter,
// no "." or ".." segment, no empty segment, no backslash, no NUL or other control character.
bool is_safe_file_path(std::string_view path);

// The entries of a `files` array one by one: each with a safe, distinct path, a known encoding and
// content that decodes. Says nothing about the app as a whole (see check_app_limits).
std::expected<std::vector<AppFile>, std::string> read_file_entries(const http::Json& files);

// What every stored set of files keeps to: at least one file, at most kMaxAppFiles, at most
// kMaxAppBytes once decoded.
std::expected<void, std::string> check_app_limits(const std::vector<AppFile>& files);

// The `files` array of a create request, checked as a whole by both rules above.
std::expected<std::vector<AppFile>, std::string> read_app_files(const http::Json& files);

// The bytes a stored file stands for; nothing when its Base64 does not decode.
std::optional<std::string> decoded_content(const AppFile& file);

}  // namespace orvia::gateway::routes
