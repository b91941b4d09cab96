/*
 * Checks that base64 survives a round trip and refuses malformed text, and that an errno value is
 * reported in its fixed format.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "text/base64.hpp"
#include "text/system_error_text.hpp"

namespace orvia::text {
namespace {

TEST(Base64, RoundTripsEveryPaddingLength) {
  // Lengths 0 to 4 cover each padding case. The last input gives its length explicitly, because
  // its leading NUL would otherwise end the string.
  const std::vector<std::string> inputs{"", "f", "fo", "foo", "foob", {"\0\xff\x80", 3}};
  for (const std::string& bytes : inputs) {
    EXPECT_EQ(from_base64(to_base64(bytes)), bytes) << to_base64(bytes);
  }
  EXPECT_EQ(to_base64("foob"), "Zm9vYg==");
}

TEST(Base64, RefusesAnythingButWholePaddedBase64) {
  // Missing and short padding, text after the padding, a space, the URL alphabet and characters
  // outside base64.
  for (const char* text : {"Zm9vYg", "Zm9vYg=", "Zm9vYg==A", "Zm9v Yg==", "Zm9v-_==", "%%%%"}) {
    EXPECT_EQ(from_base64(text), std::nullopt) << text;
  }
}

TEST(SystemErrorText, NamesTheDescriptionAndTheNumber) {
  EXPECT_EQ(system_error_text(ENOENT), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvia::text
