/*
 * Splits a URL into the parts an access check compares, and builds an origin string back from
 * them, with libcurl's URL API doing the parsing. parse_url loads the text into a CURLU handle and
 * reads each piece through part, which turns libcurl's allocated string into an owned one.
 * origin_of takes the finished ParsedUrl and runs a bare URL through libcurl again to learn the
 * scheme's default port. Each call makes its own handle, so no state is shared.
 */
#include "url.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace orvia::embedded {
namespace {

struct UrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Reads one part; an absent part reads as an empty string.
std::expected<std::string, CURLUcode> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
  // An absent part comes back as libcurl's error code, so each caller picks its own fallback. The
  // text is copied before curl_free releases it.
  char* value = nullptr;
  const CURLUcode code = curl_url_get(handle, which, &value, flags);
  if (code != CURLUE_OK) return std::unexpected(code);
  std::string result(value);
  curl_free(value);
  return result;
}

bool present(CURLU* handle, CURLUPart which) { return part(handle, which).has_value(); }

}  // namespace

std::expected<ParsedUrl, std::string> parse_url(std::string_view text, UrlOptions options) {
  // libcurl takes a C string and would stop at the first NUL, leaving the rest of the text
  // unchecked.
  if (text.find('\0') != std::string_view::npos) return std::unexpected("URL contains a NUL byte");
  UrlHandle handle(curl_url());
  if (!handle) return std::unexpected("out of memory");
  const std::string copy(text);
  const unsigned flags = options.any_scheme ? CURLU_NON_SUPPORT_SCHEME : 0;
  if (const CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), flags);
      code != CURLUE_OK) {
    return std::unexpected(std::string("unparsable URL: ") + curl_url_strerror(code));
  }
  ParsedUrl url;
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  auto host = part(handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::unexpected("URL has no scheme or host");
  url.scheme = lower(std::move(*scheme));
  url.host = lower(std::move(*host));
  url.port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
  url.path = part(handle.get(), CURLUPART_PATH).value_or("/");
  if (url.path.empty()) url.path = "/";
  url.has_userinfo = present(handle.get(), CURLUPART_USER) ||
                     present(handle.get(), CURLUPART_PASSWORD) ||
                     present(handle.get(), CURLUPART_OPTIONS);
  url.has_query_or_fragment =
      present(handle.get(), CURLUPART_QUERY) || present(handle.get(), CURLUPART_FRAGMENT);
  return url;
}

std::string origin_of(const ParsedUrl& url) {
  std::string origin = url.scheme + "://" + url.host;
  UrlHandle handle(curl_url());
  const std::string bare = origin + "/";
  // Ask libcurl for the scheme's default port rather than keeping a table of our own.
  std::string default_port;
  // If this fails, default_port stays empty and the port is kept. For https, port "443" is dropped
  // while "8443" is appended as ":8443".
  if (handle && curl_url_set(handle.get(), CURLUPART_URL, bare.c_str(), CURLU_NON_SUPPORT_SCHEME) ==
                    CURLUE_OK) {
    default_port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
  }
  if (!url.port.empty() && url.port != default_port) origin += ":" + url.port;
  return origin;
}

}  // namespace orvia::embedded
