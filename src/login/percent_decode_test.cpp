/*
 * Table-driven checks of percent_decode, together with direct checks of the UTF-8 helpers from
 * login/utf8.hpp.
 */
#include "login/percent_decode.hpp"

#include <gtest/gtest.h>

#include <string>

#include "login/utf8.hpp"

namespace orvia::login {
namespace {

TEST(PercentDecode, DecodesOnlyWellFormedEscapes) {
  struct Case {
    std::string input;
    std::string expected;
  };
  // After a malformed escape, decoding resumes at the very next character, so "%4%41" gives "%4A".
  // A truncated sequence such as %E2%82 becomes one U+FFFD, while the overlong %C0%AF and the
  // surrogate %ED%A0%80 give one per byte.
  const Case cases[] = {
      {"abc%2Fdef", "abc/def"},
      {"a+b", "a+b"},
      {"%zz", "%zz"},
      {"%4", "%4"},
      {"ab%4", "ab%4"},
      {"%", "%"},
      {"%2f%2F", "//"},
      {"%e2%82%Ac", "\xE2\x82\xAC"},
      {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"%%41", "%A"},
      {"%4%41", "%4A"},
      {"%FF", "\xEF\xBF\xBD"},
      {"a%E2%82b",
       "a\xEF\xBF\xBD"
       "b"},
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(percent_decode(input), expected) << "input: " << input;
  }
}

TEST(Utf8, ValidityAndWhitespaceSplitting) {
  EXPECT_TRUE(is_valid_utf8("GET /x HTTP/1.1\r\n"));
  EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("GET /\xFF HTTP/1.1\n"));
  // A sequence cut short is invalid, and so is the encoded surrogate below it.
  EXPECT_FALSE(is_valid_utf8("\xE2\x82"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));

  using Words = std::vector<std::string_view>;
  EXPECT_EQ(split_unicode_whitespace("  GET\t/a  HTTP/1.1 \r\n"), (Words{"GET", "/a", "HTTP/1.1"}));
  // C2 A0 is the no-break space U+00A0, which separates words just as ASCII blanks do.
  EXPECT_EQ(split_unicode_whitespace("GET\xC2\xA0/a"), (Words{"GET", "/a"}));
  EXPECT_EQ(split_unicode_whitespace(" \r\n"), Words{});
}

}  // namespace
}  // namespace orvia::login
