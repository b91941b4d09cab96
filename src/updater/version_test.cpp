/*
 * Checks the parsing, ordering and update decision for semantic versions. The precedence tests go
 * through one helper that parses both texts before comparing them, so they exercise the parser
 * along with the comparison. The update tests call is_newer with raw text, and the parser tests
 * cover the accepted and the refused forms. The tests share no state and can run in any order.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia::updater {
namespace {

// Pass only texts that parse. A helper that returns a value cannot use ASSERT_*, so a failed check
// is recorded but does not stop the dereferences below.
std::strong_ordering compare(const std::string& left, const std::string& right) {
  const auto left_version = parse_version(left);
  const auto right_version = parse_version(right);
  EXPECT_TRUE(left_version.has_value()) << left;
  EXPECT_TRUE(right_version.has_value()) << right;
  return compare_versions(*left_version, *right_version);
}

TEST(UpdaterVersion, PrecedenceFollowsTheSemanticVersioningChain) {
  // Each entry ranks strictly below the next.
  const std::vector<std::string> ascending = {"0.2.9",
                                              "0.2.10",
                                              "0.2.64",
                                              "0.2.65",
                                              "0.10.0",
                                              "1.0.0-0",
                                              "1.0.0-2",
                                              "1.0.0-10",
                                              "1.0.0-alpha",
                                              "1.0.0-alpha.1",
                                              "1.0.0-alpha.beta",
                                              "1.0.0-beta",
                                              "1.0.0-beta.2",
                                              "1.0.0-beta.11",
                                              "1.0.0-rc.1",
                                              "1.0.0",
                                              "1.0.1-rc.1",
                                              "1.0.1",
                                              "2.0.0",
                                              "18446744073709551615.0.0"};
  // Each neighbouring pair is compared in both directions, so an ordering that ignores its
  // argument order fails. The pair 0.2.9 and 0.2.10 would come out reversed in a text comparison,
  // and the last entry has the largest major number that 64 bits hold.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_EQ(compare(ascending[i], ascending[i + 1]), std::strong_ordering::less)
        << ascending[i] << " < " << ascending[i + 1];
    EXPECT_EQ(compare(ascending[i + 1], ascending[i]), std::strong_ordering::greater)
        << ascending[i + 1] << " > " << ascending[i];
  }
}

TEST(UpdaterVersion, BuildMetadataAndHugeNumericIdentifiersCompareCorrectly) {
  // Equal is expected whether the build parts differ or only one side has one.
  EXPECT_EQ(compare("1.2.3+build.5", "1.2.3+other"), std::strong_ordering::equal);
  EXPECT_EQ(compare("1.2.3-rc.1+x", "1.2.3-rc.1"), std::strong_ordering::equal);
  // Pre-release numbers beyond 64 bits still order numerically, not as text.
  EXPECT_EQ(compare("1.0.0-99999999999999999999", "1.0.0-100000000000000000000"),
            std::strong_ordering::less);
}

TEST(UpdaterVersion, NeverOffersAnEqualOrOlderVersion) {
  struct Case {
    const char* candidate;
    const char* current;
    bool newer;
  };
  for (const Case& c :
       {Case{"0.2.65", "0.2.64", true}, Case{"0.2.64", "0.2.64", false},
        Case{"0.2.64+rebuild", "0.2.64", false}, Case{"0.2.63", "0.2.64", false},
        Case{"0.2.64", "0.2.64-rc.1", true}, Case{"0.2.64-rc.1", "0.2.64", false}}) {
    const auto result = is_newer(c.candidate, c.current);
    // The assertion leaves the test before *result is read without a value.
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, c.newer) << c.candidate << " vs " << c.current;
  }
}

// A major number beyond 64 bits is refused here, although a numeric pre-release identifier of that
// size is accepted in the comparison test above.
TEST(UpdaterVersion, RejectsMalformedVersions) {
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.-3",
                           "1..3", "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b", "1.2.3-a_b",
                           "1.2.3+a..b", " 1.2.3", "1.2.3 ", "1.2.x", "99999999999999999999.0.0"}) {
    const auto version = parse_version(text);
    EXPECT_FALSE(version.has_value()) << '"' << text << '"';
    if (!version) {
      EXPECT_NE(version.error().find("invalid version"), std::string::npos);
    }
  }
  // An unreadable text on either side gives an error rather than false, so a caller can tell "not
  // newer" from "could not compare".
  EXPECT_FALSE(is_newer("0.2.65", "not-a-version").has_value());
  EXPECT_FALSE(is_newer("latest", "0.2.64").has_value());
}

TEST(UpdaterVersion, KeepsPrereleaseIdentifiersAndBuildMetadata) {
  // The leading zero in "07" is allowed in build metadata, while 1.2.3-01 is refused as a
  // pre-release. The pre-release is split at its dots, but the build text stays in one piece.
  const auto version = parse_version("1.2.3-rc.1+build.07");
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->major, 1u);
  EXPECT_EQ(version->minor, 2u);
  EXPECT_EQ(version->patch, 3u);
  EXPECT_EQ(version->prerelease, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(version->build, "build.07");
}

}  // namespace
}  // namespace orvia::updater
