#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::updater {

// A semantic version (MAJOR.MINOR.PATCH[-prerelease][+build]). Build metadata is kept for
// display only: it takes no part in precedence.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;
  std::string build;
};

std::expected<Version, std::string> parse_version(std::string_view text);

// Semantic-versioning precedence: a pre-release sorts before its release, identifiers
// compare numerically when both are numeric, numeric ones sort before alphanumeric ones,
// and a longer identifier list wins when all shared identifiers are equal.
std::strong_ordering compare_versions(const Version& left, const Version& right);

// True only when `candidate` has strictly higher precedence than `current`, so an equal or
// older release is never offered.
std::expected<bool, std::string> is_newer(std::string_view candidate, std::string_view current);

}  // namespace orvia::updater
