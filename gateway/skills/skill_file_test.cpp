/*
 * Checks read_skill_file() against a JSON case file: "read" holds inputs with the expected parts,
 * "write" holds finished texts with the values they stand for. The helpers work out how such a
 * value should come back: names and bodies trimmed, descriptions with their white space collapsed.
 */
#include "skills/skill_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace orvia::gateway::skills {
namespace {

using Json = nlohmann::json;

// The cases the studio's reader runs too: both must read a skill the same way.
Json shared_cases() {
  std::ifstream file(std::filesystem::path(__FILE__).parent_path() /
                     "../../tests/cases/skill-front-matter.json");
  return Json::parse(file);
}

constexpr std::string_view kWhite = " \t\n\r\f\v";

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(kWhite);
  if (first == std::string::npos) return {};
  // A first character was found, so the search for the last one cannot fail.
  return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

// A run of white space gives one space and leading white space gives none, so " a\n\tb " ends as
// "a b".
std::string collapsed(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const bool white = kWhite.find(ch) != std::string_view::npos;
    if (!white) {
      out += ch;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(SkillFile, gateway_skill_file_reads_the_shared_cases) {
  const auto cases = shared_cases().at("read");
  // Without this an empty list would let the test pass with nothing checked.
  ASSERT_FALSE(cases.empty());
  for (const auto& test : cases) {
    SCOPED_TRACE(test.at("why").get<std::string>());
    const auto file = read_skill_file(test.at("input").get<std::string>());
    EXPECT_EQ(file.name, test.at("name"));
    EXPECT_EQ(file.description, test.at("description"));
    EXPECT_EQ(file.body, test.at("body"));
  }
}

TEST(SkillFile, gateway_skill_file_reads_back_what_the_studio_writes) {
  const auto cases = shared_cases().at("write");
  ASSERT_FALSE(cases.empty());
  for (const auto& test : cases) {
    SCOPED_TRACE(test.at("why").get<std::string>());
    const auto file = read_skill_file(test.at("output").get<std::string>());
    EXPECT_EQ(file.name, trimmed(test.at("name")));
    // White space inside a description comes back as single spaces, while the name and the body
    // keep theirs.
    EXPECT_EQ(file.description, collapsed(test.at("description")));
    EXPECT_EQ(file.body, trimmed(test.at("body")));
  }
}

}  // namespace
}  // namespace orvia::gateway::skills
