#include "auth/redirect_rule.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace orvia::gateway::auth {

namespace {

constexpr std::string_view kLoopbackPrefix = "http://127.0.0.1:";

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Digits of a port without sign or leading zero, in 1..65535; returns the digit count or 0.
std::size_t port_length(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && n < 6 && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
  // The loop reads up to six digits so that a number that is too long shows up as n = 6. "123456"
  // fails here, as does "05123", while "65536" gets through and fails the range check below.
  if (n == 0 || n > 5 || text[0] == '0') return 0;
  int port = 0;
  std::from_chars(text.data(), text.data() + n, port);
  return port >= 1 && port <= 65535 ? n : 0;
}

bool is_loopback_callback(std::string_view rest) {
  const std::size_t digits = port_length(rest);
  if (digits == 0) return false;
  rest.remove_prefix(digits);
  constexpr std::string_view kCallback = "/callback/";
  if (!rest.starts_with(kCallback)) return false;
  rest.remove_prefix(kCallback.size());
  // The digits must be all that is left, so a callback with a query, fragment or further path is
  // refused.
  return rest.size() == 32 && std::ranges::all_of(rest, is_lower_hex);
}

}  // namespace

std::expected<void, std::string> check_redirect_uri(std::string_view uri, int browser_port) {
  if (uri.empty()) return std::unexpected("redirect_uri is missing");
  // Leaves only 0x21 to 0x7e without the backslash, which browsers read as a slash. Line breaks
  // are thereby kept out of the Location header. The cast stops bytes above 0x7f from comparing as
  // negative.
  if (std::ranges::any_of(uri, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u >= 0x7f || c == '\\';
      })) {
    return std::unexpected("redirect_uri contains characters that are not allowed");
  }
  if (!uri.starts_with(kLoopbackPrefix)) {
    return std::unexpected(
        "redirect_uri must be the loopback callback or a page of the browser build");
  }
  const auto rest = uri.substr(kLoopbackPrefix.size());
  if (is_loopback_callback(rest)) return {};
  const std::string browser_port_text = std::to_string(browser_port);
  if (rest.starts_with(browser_port_text)) {
    const auto after = rest.substr(browser_port_text.size());
    // The port must end here. With browser port 8080, "80801/" also starts with "8080", but the
    // next character is 1, so it is refused.
    if (after.empty() || after.front() == '/' || after.front() == '?' || after.front() == '#') {
      return {};
    }
  }
  return std::unexpected(
      "redirect_uri must be http://127.0.0.1:<port>/callback/<32 lowercase hex digits> or a page "
      "of the browser build");
}

std::string with_result_parameter(std::string_view uri, std::string_view name,
                                  std::string_view value) {
  std::string_view fragment;
  // The fragment is cut off before looking for '?', since a question mark after '#' belongs to the
  // fragment.
  if (const auto hash = uri.find('#'); hash != std::string_view::npos) {
    fragment = uri.substr(hash);
    uri = uri.substr(0, hash);
  }
  std::string_view query;
  if (const auto mark = uri.find('?'); mark != std::string_view::npos) {
    query = uri.substr(mark + 1);
    uri = uri.substr(0, mark);
  }
  // Earlier code and error parameters are dropped so the client finds only the new result. Adding
  // code=abc to "/home?code=stale&tab=1#x" gives "/home?tab=1&code=abc#x".
  std::vector<std::string_view> kept;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const auto pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto key = pair.substr(0, pair.find('='));
    if (pair.empty() || key == "code" || key == "error") continue;
    kept.push_back(pair);
  }
  std::string out(uri);
  out += '?';
  for (const auto pair : kept) {
    out += pair;
    out += '&';
  }
  // Name and value are appended without encoding, so they must already be fit for a query.
  out += name;
  out += '=';
  out += value;
  out += fragment;
  return out;
}

}  // namespace orvia::gateway::auth
