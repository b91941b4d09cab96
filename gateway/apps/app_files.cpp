/*
 * Checks the files of an app before they are kept. read_file_entries looks at each entry by
 * itself, check_app_limits at the set as a whole, and read_app_files runs the first and then the
 * second. Base64 is decoded here only to check and measure it; the resulting AppFile still holds
 * the content as sent, so code that needs the real bytes has to go through decoded_content.
 */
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

std::string too_many_files() {
  return "an app holds at most " + std::to_string(kMaxAppFiles) + " files";
}

}  // namespace

bool is_safe_file_path(std::string_view path) {
  // The length limit is in bytes, unlike the character counts of text_length.
  if (path.empty() || path.size() > kMaxPathLength || path.front() == '/' || is_drive_prefix(path))
    return false;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\') return false;
  }
  std::size_t start = 0;
  // The test is <= so that a trailing slash is caught. For "a/" the first segment is "a", start
  // becomes 2, equal to the size, and the next segment is empty, which is refused.
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const auto segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> decoded_content(const AppFile& file) {
  if (file.encoding == "utf8") return file.content;
  std::string bytes(file.content.size(), '\0');
  std::size_t length = 0;
  // Decoded bytes never outnumber the Base64 characters, so the buffer is large enough, and resize
  // then cuts it to fit: "AAAA" gives 3 bytes. With no end pointer passed, libsodium fails on
  // trailing text it cannot parse.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                        file.content.data(), file.content.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::expected<std::vector<AppFile>, std::string> read_file_entries(const http::Json& files) {
  if (!files.is_array()) return std::unexpected("files must be an array");
  // Refused before any entry is decoded, however large the entries are.
  if (files.size() > kMaxAppFiles) return std::unexpected(too_many_files());
  std::vector<AppFile> out;
  std::set<std::string> seen;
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
    // A missing or non-string encoding becomes empty text, so the test below refuses it together
    // with unknown names.
    const bool named = encoding != file.end() && encoding->is_string();
    const std::string kind = named ? encoding->get<std::string>() : "";
    if (kind != "utf8" && kind != "base64") {
      return std::unexpected("encoding must be \"utf8\" or \"base64\"");
    }
    // Paths are compared byte for byte, so "A.js" and "a.js" are two files.
    if (!seen.insert(path->get<std::string>()).second) {
      return std::unexpected("duplicate file path: " + path->dump());
    }
    AppFile entry{path->get<std::string>(), kind, content->get<std::string>()};
    if (!decoded_content(entry)) {
      return std::unexpected("content of " + path->dump() + " is not valid base64");
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::expected<void, std::string> check_app_limits(const std::vector<AppFile>& files) {
  if (files.empty()) return std::unexpected("an app holds at least one file");
  if (files.size() > kMaxAppFiles) return std::unexpected(too_many_files());
  std::size_t total = 0;
  for (const auto& file : files) {
    // Expects files that read_file_entries has accepted, because one that does not decode adds 0
    // to the total.
    total += decoded_content(file).value_or("").size();
    if (total > kMaxAppBytes) return std::unexpected("an app holds at most 5 MiB of files");
  }
  return {};
}

std::expected<std::vector<AppFile>, std::string> read_app_files(const http::Json& files) {
  if (!files.is_array() || files.empty()) return std::unexpected("files must be a non-empty array");
  auto entries = read_file_entries(files);
  if (!entries) return entries;
  // Only the size limit can still fail here: an empty list is refused above, and read_file_entries
  // has already counted the entries.
  if (auto checked = check_app_limits(*entries); !checked) {
    return std::unexpected(checked.error());
  }
  return entries;
}

}  // namespace orvia::gateway::routes
