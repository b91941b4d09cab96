/*
 * Finds a MIME type in two stages: a known extension decides at once, and only otherwise are the
 * bytes examined. The examination goes from fixed binary signatures to markup and ends with a
 * plain text test, so there is a type for every input. The returned views refer to string literals
 * and stay valid after path and body are gone.
 */
#include "mime.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace orvia::embedded {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kByExtension{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"svg", "image/svg+xml"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"txt", "text/plain"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"wasm", "application/wasm"},
}};

std::string lower(std::string_view text) {
  std::string result(text);
  // Taking the character as unsigned char matters, because tolower is undefined for negative
  // values other than EOF.
  std::ranges::transform(result, result.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// Looks only at the last segment, so a dot in a folder name is ignored. "/a/b.min.js" gives "js",
// while ".html" alone counts as a name without an extension.
std::string_view extension_of(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// Only the text is lowered, so the prefix must be passed in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

std::string_view skip_leading_space(std::string_view body) {
  // Removes one UTF-8 byte order mark, which would otherwise hide the markup behind it.
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front()))) {
    body.remove_prefix(1);
  }
  return body;
}

// Bytes from 0x80 up pass, so UTF-8 text qualifies, as does an empty body.
bool is_text(std::string_view body) {
  return std::ranges::none_of(body, [](unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
  });
}

std::string_view sniff(std::string_view body) {
  if (body.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
  if (body.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  // The explicit length is needed because the literal starts with a zero byte; without it the view
  // would be empty and match every body.
  if (body.starts_with(std::string_view("\0asm", 4))) return "application/wasm";
  if (body.starts_with("wOF2")) return "font/woff2";
  if (body.starts_with(std::string_view("\0\0\1\0", 4))) return "image/x-icon";
  const std::string_view text = skip_leading_space(body);
  if (starts_with_ignoring_case(text, "<!doctype html") ||
      starts_with_ignoring_case(text, "<html")) {
    return "text/html";
  }
  // An XML declaration alone does not make an SVG: the tag must also lie within the first 512
  // bytes.
  if (starts_with_ignoring_case(text, "<svg") ||
      (text.starts_with("<?xml") && lower(text.substr(0, 512)).contains("<svg"))) {
    return "image/svg+xml";
  }
  return is_text(body) ? "text/plain" : "application/octet-stream";
}

}  // namespace

std::string_view mime_type(std::string_view path, std::string_view body) {
  const std::string extension = lower(extension_of(path));
  for (const auto& [known, type] : kByExtension) {
    if (extension == known) return type;
  }
  return sniff(body);
}

}  // namespace orvia::embedded
