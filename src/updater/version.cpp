/*
 * Parses version strings and orders them by semantic versioning rules. parse_version cuts off the
 * build part, then the pre-release part, and reads what remains as three numbers. compare_versions
 * works on the parsed form, and is_newer joins the two for callers that hold text. Malformed input
 * gives an error that quotes the whole version string.
 */
#include "updater/version.hpp"

#include <algorithm>
#include <charconv>
#include <ranges>
#include <tuple>

namespace orvia::updater {
namespace {

// Plain ASCII digits, independent of the locale. Empty text is refused, which is how "1..2" gets
// rejected.
bool is_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// "0" is allowed, "01" is not.
bool has_leading_zero(std::string_view digits) { return digits.size() > 1 && digits[0] == '0'; }

// The part is what gets parsed; the whole version is passed along for the error message.
std::expected<std::uint64_t, std::string> parse_core_number(std::string_view part,
                                                            std::string_view whole) {
  const std::string invalid = "invalid version \"" + std::string(whole) + "\"";
  if (!is_digits(part) || has_leading_zero(part)) return std::unexpected(invalid);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // from_chars reports a number that does not fit in 64 bits, so an oversized part is an error and
  // does not wrap around.
  if (error != std::errc{} || end != part.data() + part.size()) return std::unexpected(invalid);
  return value;
}

// Always yields one more part than there are separators, so empty parts stay visible.
std::vector<std::string_view> split(std::string_view text, char separator) {
  // "1..2" gives "1", "" and "2", and empty text gives one empty part. The parts are views into
  // the text.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t end = text.find(separator); end != std::string_view::npos;
       end = text.find(separator, start)) {
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Numeric identifiers may exceed 64 bits, so they are compared as digit strings: without
// leading zeros a longer one is larger.
std::strong_ordering compare_identifiers(std::string_view left, std::string_view right) {
  const bool left_numeric = is_digits(left);
  const bool right_numeric = is_digits(right);
  if (left_numeric && right_numeric) {
    // "9" against "10" is settled by length, 1 < 2, where a plain text comparison would put "9"
    // last. Equal lengths compare digit by digit.
    if (left.size() != right.size()) return left.size() <=> right.size();
    return left.compare(right) <=> 0;
  }
  // A numeric identifier ranks below one with letters or hyphens, so "1" comes before "alpha".
  if (left_numeric != right_numeric) {
    return left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return left.compare(right) <=> 0;
}

}  // namespace

std::expected<Version, std::string> parse_version(std::string_view text) {
  const std::string invalid = "invalid version \"" + std::string(text) + "\"";
  Version version;
  std::string_view rest = text;

  // The build part must go first because it may contain hyphens: in "1.0.0+a-b" the hyphen does
  // not start a pre-release.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    const std::string_view build = rest.substr(plus + 1);
    for (const auto identifier : split(build, '.')) {
      if (!is_identifier(identifier)) return std::unexpected(invalid);
    }
    version.build = build;
    rest = rest.substr(0, plus);
  }
  // The first hyphen starts the pre-release and later ones belong to its identifiers:
  // "1.0.0-x-y.1" gives "x-y" and "1".
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    for (const auto identifier : split(rest.substr(dash + 1), '.')) {
      // Leading zeros matter for numeric identifiers alone: "01" is refused, "01a" is accepted.
      // compare_identifiers relies on this when it compares lengths.
      if (!is_identifier(identifier) || (is_digits(identifier) && has_leading_zero(identifier))) {
        return std::unexpected(invalid);
      }
      version.prerelease.emplace_back(identifier);
    }
    rest = rest.substr(0, dash);
  }

  const auto core = split(rest, '.');
  if (core.size() != 3) return std::unexpected(invalid);
  // Same order as the parts in the text, so part i is stored through pointer i.
  std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < core.size(); ++i) {
    const auto number = parse_core_number(core[i], text);
    if (!number) return std::unexpected(number.error());
    *fields[i] = *number;
  }
  return version;
}

std::strong_ordering compare_versions(const Version& left, const Version& right) {
  // The build part is not compared, so "0.2.65+local" and "0.2.65" are equal.
  if (const auto order = std::tie(left.major, left.minor, left.patch) <=>
                         std::tie(right.major, right.minor, right.patch);
      order != 0) {
    return order;
  }
  // A release outranks any of its pre-releases.
  if (left.prerelease.empty() || right.prerelease.empty()) {
    // False orders before true, so the side without a pre-release is greater; two releases come
    // out equal.
    return left.prerelease.empty() <=> right.prerelease.empty();
  }
  const std::size_t shared = std::min(left.prerelease.size(), right.prerelease.size());
  for (std::size_t i = 0; i < shared; ++i) {
    if (const auto order = compare_identifiers(left.prerelease[i], right.prerelease[i]);
        order != 0) {
      return order;
    }
  }
  // With all shared identifiers equal, the longer list wins: "1.0.0-rc" comes before "1.0.0-rc.1".
  return left.prerelease.size() <=> right.prerelease.size();
}

// Equal versions give false. If both texts are malformed, the error names the candidate.
std::expected<bool, std::string> is_newer(std::string_view candidate, std::string_view current) {
  const auto candidate_version = parse_version(candidate);
  if (!candidate_version) return std::unexpected(candidate_version.error());
  const auto current_version = parse_version(current);
  if (!current_version) return std::unexpected(current_version.error());
  return compare_versions(*candidate_version, *current_version) > 0;
}

}  // namespace orvia::updater
