/*
 * Writes a JSON value as one fixed text and hashes it, so values that differ only in key order or
 * in how a number was spelled get the same hash. A recursive walk appends to a single string,
 * sorting the keys of each object and passing numbers through javascript_number. Nesting that is
 * too deep stops the walk, and the hash function passes that error on instead of hashing a partial
 * text.
 */
#include "agents/canonical_json.h"

#include <sodium.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace orvia::gateway::agents {

namespace {

// Needed for sorting, since UTF-8 order differs: U+1F600 starts with unit D83D and sorts before
// U+FF01, though its UTF-8 bytes sort after.
std::u16string utf16(const std::string& utf8) {
  const auto text = icu::UnicodeString::fromUTF8(utf8);
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

std::string quoted(const std::string& text) {
  // nlohmann writes strings as JSON.stringify does: short escapes for " \ \b \f \n \r \t, \u00xx
  // in lower case for the other control characters, everything else (U+2028 too) as it is.
  return Json(text).dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
}

// On false, `out` holds a partial text that must be dropped. The outermost container has depth 0,
// so the 255th nested one has depth 254 and passes, and the 256th has 255 and is refused. Plain
// values do not count.
bool write(const Json& value, std::size_t depth, std::string& out) {
  // `depth` counts the containers around this value; with this one, 256 of them is too many.
  if ((value.is_object() || value.is_array()) && depth + 1 >= kMaxCanonicalDepth) return false;
  if (value.is_object()) {
    // Pairs each sort key with a pointer to the original UTF-8 key, which is what gets written and
    // looked up.
    std::vector<std::pair<std::u16string, const std::string*>> keys;
    keys.reserve(value.size());
    for (const auto& [key, _] : value.items()) keys.emplace_back(utf16(key), &key);
    std::ranges::sort(keys, {}, &decltype(keys)::value_type::first);
    out += '{';
    bool first = true;
    for (const auto& [_, key] : keys) {
      if (!first) out += ',';
      first = false;
      out += quoted(*key);
      out += ':';
      if (!write(value.at(*key), depth + 1, out)) return false;
    }
    out += '}';
    return true;
  }
  if (value.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) out += ',';
      if (!write(value[i], depth + 1, out)) return false;
    }
    out += ']';
    return true;
  }
  // Going through double makes 1 and 1.0 both come out as 1, and rounds large integers:
  // 9007199254740993 becomes 9007199254740992.
  if (value.is_number()) {
    out += javascript_number(value.get<double>());
    return true;
  }
  if (value.is_string()) {
    out += quoted(value.get_ref<const std::string&>());
    return true;
  }
  out += value.dump();  // true, false, null
  return true;
}

}  // namespace

// Expects a finite value; infinity and NaN have no exponent to split at.
std::string javascript_number(double value) {
  if (value == 0) return "0";  // -0 too
  // The shortest digits that read back as the same double, and the decimal exponent.
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const auto e = text.find('e');
  std::string sign;
  std::string digits;
  // Drops the point and keeps the sign apart: 1.23e-18 gives digits 123, and below exponent -18, k
  // = 3 and n = -17.
  for (char c : text.substr(0, e)) {
    if (c == '-') sign = "-";
    if (c >= '0' && c <= '9') digits += c;
  }
  int exponent = 0;
  const auto exp_text = text.substr(e + 1);
  // std::from_chars reads a minus sign but refuses a plus, so the plus is skipped.
  std::from_chars(exp_text.data() + (exp_text.front() == '+' ? 1 : 0),
                  exp_text.data() + exp_text.size(), exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // where the decimal point goes, counted from the first digit
  // Whole numbers, filled up with zeros: 1e20 has k = 1 and n = 21 and gets 20 zeros. 1e21 has n =
  // 22 and falls through to the exponent form.
  if (k <= n && n <= 21) return sign + digits + std::string(static_cast<std::size_t>(n - k), '0');
  // The point falls inside the digits: 1.5 has n = 1 and splits after the 1.
  if (0 < n && n <= 21) {
    return sign + digits.substr(0, static_cast<std::size_t>(n)) + "." +
           digits.substr(static_cast<std::size_t>(n));
  }
  // 1e-6 has n = -5 and gets five zeros after the point; 1e-7 has n = -6 and takes the exponent
  // form.
  if (-6 < n && n <= 0)
    return sign + "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  std::string mantissa = digits.substr(0, 1);
  if (k > 1) mantissa += "." + digits.substr(1);
  return sign + mantissa + "e" + (n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
}

std::expected<std::string, std::string> canonical_json(const Json& value) {
  std::string out;
  if (!write(value, 0, out)) {
    return std::unexpected(
        "This saved draft is too deeply nested to test. Ask Kestrune to simplify it.");
  }
  return out;
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // 32 bytes make 64 hex digits, plus the closing NUL that sodium writes and the returned string
  // leaves out.
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return std::string(hex, sizeof hex - 1);
}

std::expected<std::string, std::string> canonical_hash(const Json& value) {
  auto text = canonical_json(value);
  if (!text) return std::unexpected(text.error());
  return sha256_hex(*text);
}

}  // namespace orvia::gateway::agents
