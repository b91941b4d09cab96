/*
 * Validates, repairs and splits UTF-8 text. The public functions walk the bytes with one shared
 * decoder, which yields either a scalar value and its length or the size of the bad part. They
 * advance by that length, which is at least 1, so the loops end. Split words are views into the
 * caller's text, which must outlive them.
 */
#include "login/utf8.hpp"

#include <cstddef>
#include <optional>

namespace orvia::login {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Decodes one scalar value at `at`. On failure `length` is the size of the maximal invalid
// subpart (at least 1) and there is no value.
struct Step {
  std::optional<char32_t> code_point;
  std::size_t length;
};

// `at` must be below bytes.size(), since the lead byte is read unchecked.
Step decode_at(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  char32_t value = 0;
  // Bounds for the second byte. Some leads narrow them to shut out overlong forms, surrogates and
  // values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {std::nullopt, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) {
      return {std::nullopt, i};
    }
    const unsigned char next = byte(at + i);
    if (next < low || next > high) {
      // The offending byte is left for the next step: E2 82 41 gives one failure of length 2, then
      // "A".
      return {std::nullopt, i};
    }
    low = 0x80;
    high = 0xBF;
    // Six bits join per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = decode_at(bytes, at);
    if (!step.code_point) {
      return false;
    }
    at += step.length;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = decode_at(bytes, at);
    if (step.code_point) {
      text.append(bytes.substr(at, step.length));
    } else {
      text.append(kReplacement);
    }
    at += step.length;
  }
  return text;
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t word_start = std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const Step step = decode_at(text, at);
    // Undecodable bytes count as part of a word.
    const bool space = step.code_point && is_unicode_whitespace(*step.code_point);
    if (space && word_start != std::string_view::npos) {
      words.push_back(text.substr(word_start, at - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = at;
    }
    at += step.length;
  }
  // Text that does not end in white space still has a word open.
  if (word_start != std::string_view::npos) {
    words.push_back(text.substr(word_start));
  }
  return words;
}

}  // namespace orvia::login
