/*
 * Checks the canonical text and its hash against a shared case file, the number format against a
 * table, and the nesting limit from both sides. The case file is found relative to this source
 * file's path, so the source tree must be present when the tests run.
 */
#include "agents/canonical_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orvia::gateway::agents {
namespace {

// A missing file makes the parse throw, so the test fails rather than running without cases.
Json case_file(const char* name) {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "../../tests/cases" / name);
  return Json::parse(in);
}

// The same file the studio's tests run: the two sides must agree to the byte.
TEST(CanonicalJson, EveryCaseOfTheSharedFile) {
  const auto cases = case_file("canonical-json.json")["cases"];
  // With an empty list the loop would check nothing and still pass.
  ASSERT_GT(cases.size(), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c["name"].get<std::string>());
    // Each input is JSON text held in a string, so its own key order and number spelling reach the
    // parser.
    const auto canonical = canonical_json(Json::parse(c["input"].get<std::string>()));
    ASSERT_TRUE(canonical) << canonical.error();
    EXPECT_EQ(*canonical, c["canonical"].get<std::string>());
    EXPECT_EQ(sha256_hex(*canonical), c["sha256"].get<std::string>());
  }
}

TEST(CanonicalJson, NumbersAsJavaScriptWritesThem) {
  // The first four cases sit on both sides of the switches to exponent form, at 1e21 and below
  // 1e-6.
  const std::pair<double, const char*> cases[] = {
      {1e21, "1e+21"},    {999999999999999900000.0, "999999999999999900000"},
      {1e-6, "0.000001"}, {1e-7, "1e-7"},
      {-0.0, "0"},        {123e-20, "1.23e-18"},
      {-1.5, "-1.5"},     {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.5, "0.5"},       {25, "25"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(javascript_number(value), text) << text;
}

TEST(CanonicalJson, RefusesNestingOf256Containers) {
  // Wraps an empty array depth - 1 times. The empty object beside each inner array has the same
  // depth as it, so it adds no nesting.
  const auto nested = [](std::size_t depth) {
    Json value = Json::array();
    for (std::size_t i = 1; i < depth; ++i) value = Json::array({value, Json::object()});
    return value;
  };
  EXPECT_TRUE(canonical_json(nested(255)));
  const auto refused = canonical_json(nested(256));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "This saved draft is too deeply nested to test. Ask Kestrune to simplify it.");
}

}  // namespace
}  // namespace orvia::gateway::agents
