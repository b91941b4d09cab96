/*
 * Sorts an HTTP request line into one of three outcomes: not the callback, a callback with a code,
 * or a callback without one. It takes the second word as the target, compares the part before the
 * question mark with the expected path, then walks the query pairs from left to right.
 */
#include "login/callback_request.hpp"

#include <optional>

#include "login/percent_decode.hpp"
#include "login/utf8.hpp"

namespace orvia::login {

CallbackRequest classify_request_line(std::string_view request_line,
                                      std::string_view callback_path) {
  const auto words = split_unicode_whitespace(request_line);
  if (words.size() < 2) {
    return NotTheCallback{};
  }
  const std::string_view target = words[1];
  const auto question_mark = target.find('?');
  // Without a question mark the position is npos and substr yields the whole target.
  const std::string_view path = target.substr(0, question_mark);
  if (path != callback_path) {
    return NotTheCallback{};
  }
  std::string_view query = question_mark == std::string_view::npos
                               ? std::string_view{}
                               : target.substr(question_mark + 1);

  // Held back until the loop ends, because a later code still wins: error=a&code=b gives b.
  std::optional<std::string_view> error_text;
  for (;;) {
    const auto ampersand = query.find('&');
    const std::string_view pair = query.substr(0, ampersand);
    // A pair without an equals sign is skipped, so a bare "code" counts as missing, whereas
    // "code=" matches with an empty value.
    if (const auto equals = pair.find('='); equals != std::string_view::npos) {
      const std::string_view key = pair.substr(0, equals);
      const std::string_view value = pair.substr(equals + 1);
      if (key == "code") {
        return CallbackWithCode{percent_decode(value)};
      }
      if (key == "error") {
        error_text = value;
      }
    }
    if (ampersand == std::string_view::npos) {
      break;
    }
    query.remove_prefix(ampersand + 1);
  }
  if (error_text) {
    return CallbackWithoutCode{LoginError::denied(std::string(*error_text))};
  }
  return CallbackWithoutCode{LoginError::missing_code()};
}

}  // namespace orvia::login
