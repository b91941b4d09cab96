#include "apps/app_files.h"

#include <sodium.h>

#include <set>

namespace orvia::gateway::routes {

namespace {

constexpr std::size_t kMaxPathLength = 512;

bool is_drive_prefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

std::optional<std::size_t> decoded_size(const std::string& encoding, const std::string& content) {
  if (encoding == "utf8") return content.size();
  std::string bytes(content.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                        content.data(), content.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  return length;
}

}  // namespace

bool is_safe_file_path(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathLength || path.front() == '/' || is_drive_prefix(path))
    return false;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\') return false;
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const auto segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::expected<std::vector<AppFile>, std::string> read_app_files(const http::Json& files) {
  if (!files.is_array() || files.empty()) return std::unexpected("files must be a non-empty array");
  if (files.size() > kMaxAppFiles) {
    return std::unexpected("an app holds at most " + std::to_string(kMaxAppFiles) + " files");
  }
  std::vector<AppFile> out;
  std::set<std::string> seen;
  std::size_t total = 0;
  for (const auto& file : files) {
    if (!file.is_object()) return std::unexpected("each file must be an object");
    const auto path = file.find("path");
    const auto content = file.find("content");
    const auto encoding = file.find("encoding");
    if (path == file.end() || !path->is_string()) return std::unexpected("path must be a string");
    if (!is_safe_file_path(path->get<std::string>())) {
      return std::unexpected("unsafe file path: " + path->dump());
    }
    if (content == file.end() || !content->is_string()) {
      return std::unexpected("content must be a string");
    }
    const bool named = encoding != file.end() && encoding->is_string();
    const std::string kind = named ? encoding->get<std::string>() : "";
    if (kind != "utf8" && kind != "base64") {
      return std::unexpected("encoding must be \"utf8\" or \"base64\"");
    }
    if (!seen.insert(path->get<std::string>()).second) {
      return std::unexpected("duplicate file path: " + path->dump());
    }
    const auto size = decoded_size(kind, content->get<std::string>());
    if (!size) return std::unexpected("content of " + path->dump() + " is not valid base64");
    total += *size;
    if (total > kMaxAppBytes) return std::unexpected("an app holds at most 5 MiB of files");
    out.push_back({path->get<std::string>(), kind, content->get<std::string>()});
  }
  return out;
}

}  // namespace orvia::gateway::routes
