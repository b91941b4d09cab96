#include "http/content_disposition.h"

#include <cctype>

namespace orvia::gateway::http {

namespace {

// An ASCII stand-in for the quoted filename parameter; the exact name goes in filename*.
std::string ascii_filename(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\' ? c : '_';
  }
  return out;
}

// RFC 5987 percent-encoding for the filename* parameter.
std::string percent_encoded(const std::string& name) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace

std::string content_disposition(std::string_view kind, const std::string& filename) {
  return std::string(kind) + "; filename=\"" + ascii_filename(filename) + "\"; filename*=UTF-8''" +
         percent_encoded(filename);
}

}  // namespace orvia::gateway::http
