/*
 * Writes and parses the URL paths under which an app's files are served, and makes and compares
 * the random keys inside them. The parser consumes the path from the left, one segment at a time,
 * and gives up at the first part that does not fit. Builder and parser must agree on the layout,
 * so a change to one needs the same change in the other.
 */
#include "artifacts/artifact_address.h"

#include <sodium.h>

#include <charconv>

#include "apps/app_files.h"
#include "auth/secrets.h"
#include "people/people_json.h"

namespace orvia::gateway::artifacts {

namespace {

// Shared by builder and parser; the revision number follows directly, as in "draft/r3".
constexpr std::string_view kDraftSegment = "draft/r";

// The non-empty segment up to the next "/"; `rest` is left after that "/".
std::optional<std::string_view> read_segment(std::string_view& rest) {
  const auto end = rest.find('/');
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  const auto segment = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return segment;
}

// A whole number from 1, digits only.
std::optional<std::int64_t> read_number(std::string_view& rest) {
  const auto digits = read_segment(rest);
  if (!digits) return std::nullopt;
  std::int64_t number = 0;
  const auto [stop, ec] = std::from_chars(digits->data(), digits->data() + digits->size(), number);
  // Rejects trailing characters ("1x"), overflow, zero and negative numbers, which from_chars
  // itself would accept.
  if (ec != std::errc() || stop != digits->data() + digits->size() || number < 1) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

std::string new_address_key() { return auth::random_token(16); }

bool address_key_matches(std::string_view stored, std::string_view given) {
  // sodium_memcmp takes one length for both sides, so the sizes must be equal before it runs.
  return !stored.empty() && stored.size() == given.size() &&
         sodium_memcmp(stored.data(), given.data(), stored.size()) == 0;
}

std::string files_base_path(const std::string& app_id, FileAddress::Kind kind, std::int64_t number,
                            const std::string& key) {
  const std::string_view segment = kind == FileAddress::Kind::version ? "v" : kDraftSegment;
  const std::string base = "/apps/" + app_id + "/" + std::string(segment) + std::to_string(number);
  return key.empty() ? base + "/" : base + "/" + key + "/";
}

// For example "{id}/draft/r3/{key}/assets/app.js" gives kind draft, number 3, the key, and path
// "assets/app.js".
std::optional<FileAddress> read_file_address(std::string_view rest) {
  const auto app_end = rest.find('/');
  if (app_end == std::string_view::npos) return std::nullopt;
  FileAddress address;
  address.app_id = std::string(rest.substr(0, app_end));
  if (!routes::is_uuid(address.app_id)) return std::nullopt;
  rest.remove_prefix(app_end + 1);
  if (rest.starts_with(kDraftSegment)) {
    address.kind = FileAddress::Kind::draft;
    rest.remove_prefix(kDraftSegment.size());
  } else if (rest.starts_with("v")) {
    rest.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  const auto number = read_number(rest);
  if (!number) return std::nullopt;
  address.number = *number;
  const auto key = read_segment(rest);
  if (!key) return std::nullopt;
  address.key = std::string(*key);
  // What remains after the key is the file path, slashes included.
  if (!routes::is_safe_file_path(rest)) return std::nullopt;
  address.path = std::string(rest);
  return address;
}

}  // namespace orvia::gateway::artifacts
