/*
 * Scans HTML in one forward pass and collects the text between each <script> start tag without src
 * and its end tag. The scan jumps from one '<' to the next, steps over comments whole, and reads a
 * script's attributes before searching for its end, so markup inside a script is not taken for
 * tags. The results are views into the caller's text, which must outlive them.
 */
#include "inline_scripts.hpp"

#include <cctype>
#include <cstddef>
#include <optional>

namespace orvia::asset_embedder {
namespace {

constexpr auto npos = std::string_view::npos;

// The cast is needed because std::isspace is undefined for the negative values that bytes above
// 127 can have as plain char.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// `name` (such as "<script" or "</script") at `at`, followed by what ends a tag name.
bool tag_at(std::string_view html, std::size_t at, std::string_view name) {
  if (!equals_ignoring_case(html.substr(at, name.size()), name)) return false;
  const std::size_t next = at + name.size();
  // Checking the next character keeps "<scripts>" from matching "<script"; a name that ends the
  // text does not match either.
  return next < html.size() && (is_space(html[next]) || html[next] == '/' || html[next] == '>');
}

struct StartTag {
  std::size_t end;  // just past '>'
  bool has_src;
};

// Reads the attributes of a start tag from `at` (just past the tag name) to its '>'.
std::optional<StartTag> read_start_tag(std::string_view html, std::size_t at) {
  StartTag tag{.end = 0, .has_src = false};
  while (at < html.size()) {
    const char c = html[at];
    if (c == '>') {
      tag.end = at + 1;
      return tag;
    }
    if (is_space(c) || c == '/') {
      ++at;
      continue;
    }
    const std::size_t name_start = at;
    while (at < html.size() && !is_space(html[at]) && html[at] != '/' && html[at] != '>' &&
           html[at] != '=') {
      ++at;
    }
    // The whole name is compared, so data-src does not count, while a bare src without a value
    // does.
    if (equals_ignoring_case(html.substr(name_start, at - name_start), "src")) tag.has_src = true;
    while (at < html.size() && is_space(html[at])) ++at;
    // An attribute without a value: the outer loop looks at this same character again, which may
    // be the closing '>'.
    if (at >= html.size() || html[at] != '=') continue;
    ++at;
    while (at < html.size() && is_space(html[at])) ++at;
    if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
      // Jumping to the matching quote lets a value such as "a>b" contain '>' without ending the
      // tag.
      const std::size_t close = html.find(html[at], at + 1);
      if (close == npos) return std::nullopt;
      at = close + 1;
    } else {
      while (at < html.size() && !is_space(html[at]) && html[at] != '>') ++at;
    }
  }
  return std::nullopt;
}

// Passes over near misses such as "</scripts>" inside a script's text and returns the position of
// the '<'.
std::size_t find_end_tag(std::string_view html, std::size_t from) {
  for (std::size_t at = html.find("</", from); at != npos; at = html.find("</", at + 2)) {
    if (tag_at(html, at, "</script")) return at;
  }
  return npos;
}

}  // namespace

std::expected<std::vector<std::string_view>, std::string> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != npos) {
    if (html.substr(at).starts_with("<!--")) {
      const std::size_t end = html.find("-->", at + 4);
      if (end == npos) return std::unexpected("unterminated comment");
      at = end + 3;
      continue;
    }
    if (!tag_at(html, at, "<script")) {
      ++at;
      continue;
    }
    // 7 is the length of "<script".
    const auto tag = read_start_tag(html, at + 7);
    if (!tag) return std::unexpected("unterminated <script> tag");
    const std::size_t close = find_end_tag(html, tag->end);
    if (close == npos) return std::unexpected("<script> element without </script>");
    if (!tag->has_src) scripts.push_back(html.substr(tag->end, close - tag->end));
    // 8 is the length of "</script"; what is left of the end tag is passed over by the search for
    // the next '<'.
    at = close + 8;
  }
  return scripts;
}

}  // namespace orvia::asset_embedder
