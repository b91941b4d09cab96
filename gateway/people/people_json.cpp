/*
 * Helpers for person data: rows become JSON, search text becomes a LIKE pattern, and ids are
 * checked for shape. They keep no state and run no queries; the caller steps the row first.
 */
#include "people/people_json.h"

#include <cctype>

namespace orvia::gateway::routes {

std::string photo_url(const std::string& api_base, const std::string& oid) {
  return api_base + "/api/people/" + oid + "/photo";
}

// Reads columns by position, so the indexes must follow the order of kPersonColumns. Column 8,
// studio_admin, is left out of the entry.
http::Json person_json(const store::Statement& row, const std::string& api_base) {
  const std::string oid = row.text(0);
  return http::Json{{"oid", oid},
                    {"displayName", row.text(1)},
                    {"givenName", row.text(2)},
                    {"email", row.text(3)},
                    {"department", row.text(4)},
                    {"jobTitle", row.text(5)},
                    {"org", row.text(6)},
                    {"active", row.integer(7) != 0},
                    {"photoUrl", photo_url(api_base, oid)}};
}

// For example, "50%_a" becomes "%50\%\_a%", and empty text becomes "%%", which matches any text.
std::string like_pattern(std::string_view text) {
  std::string out = "%";
  for (const char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

// Checks shape alone: 36 characters, dashes at the four fixed places and hex digits of either case
// elsewhere.
bool is_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace orvia::gateway::routes
