/*
 * Checks tag keys, shown forms and merged lists against cases in a JSON file, and a few lengths
 * written inline.
 */
#include "agents/tag_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace orvia::gateway::agents {
namespace {

// The path starts from this source file, so the source tree must be present when the test runs; a
// missing or malformed file makes parse throw.
nlohmann::json case_file() {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() /
                   "../../tests/cases/tag-identity.json");
  return nlohmann::json::parse(in);
}

TEST(TagIdentity, KeysAndShownFormsOfTheSharedFile) {
  const auto cases = case_file()["identity"];
  // Without this, an empty or missing list would pass with nothing checked.
  ASSERT_GT(cases.size(), 0u);
  for (const auto& c : cases) {
    const auto tag = c["tag"].get<std::string>();
    EXPECT_EQ(tag_identity_key(tag), c["key"].get<std::string>()) << tag;
    EXPECT_EQ(tag_shown_form(tag), c["shown"].get<std::string>()) << tag;
  }
}

TEST(TagIdentity, CanonicalListsOfTheSharedFile) {
  const auto cases = case_file()["lists"];
  ASSERT_GT(cases.size(), 0u);
  for (const auto& c : cases) {
    EXPECT_EQ(canonical_tags(c["input"].get<std::vector<std::string>>()),
              c["canonical"].get<std::vector<std::string>>())
        << c["name"].get<std::string>();
  }
}

TEST(TagIdentity, LengthCountsUtf16CodeUnits) {
  EXPECT_EQ(utf16_length("ops"), 3u);
  EXPECT_EQ(utf16_length("é"), 1u);
  // Above U+FFFF, so it takes a surrogate pair: two units for one character.
  EXPECT_EQ(utf16_length("😀"), 2u);
}

}  // namespace
}  // namespace orvia::gateway::agents
