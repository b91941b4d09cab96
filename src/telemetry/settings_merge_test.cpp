/*
 * Checks the settings edits from file to document to text. A table of cases runs add and remove
 * steps on a loaded file and compares the resulting document. Separate tests pin down the exact
 * output format, the refusal of input that is not a usable JSON object, the system error for an
 * unreadable path and the failure to write invalid UTF-8. Tests that need a path work in their own
 * temporary directory, so they share no files.
 */
#include "telemetry/settings_merge.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/temp_files.hpp"

namespace orvia::telemetry::settings_merge {
namespace {

using testing::TempDir;
using testing::write_file;

// One edit of a case: `add` selects add_stop_hook with `command`, otherwise remove_stop_hook runs
// and `command` is ignored.
struct Step {
  bool add;
  std::string command;
};

Step add(std::string command) { return {true, std::move(command)}; }
const Step kRemove{false, {}};

// Spells out the group add_stop_hook builds, with its keys in the same order. The command is
// pasted in without escaping, so it must not contain quotes or backslashes.
std::string group(const std::string& command) {
  return R"({"_orviaTelemetry":true,"matcher":"*","hooks":[{"type":"command","command":")" +
         command + R"("}]})";
}

// `steps` run in order on one loaded document, and `expected` describes the state after the last
// of them.
struct MergeCase {
  std::string name;
  std::optional<std::string> file;  // nullopt: no file at all
  std::vector<Step> steps;
  std::string expected;  // compared as ordered JSON, so key order counts
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name for a
// parameter instead of a dump of its bytes.
void PrintTo(const MergeCase& test, std::ostream* out) { *out << test.name; }

class SettingsMergeCases : public ::testing::TestWithParam<MergeCase> {};

// The file is only the starting point: the edits are compared in memory and never written back, so
// the output format is left to the round-trip test.
TEST_P(SettingsMergeCases, EditsOnlyTheProgramsStopHookGroups) {
  const MergeCase& test = GetParam();
  TempDir dir;
  const auto path = dir.path() / "settings.json";
  // Without this write the path does not exist, which exercises the missing-file branch of the
  // loader rather than the blank-text one.
  if (test.file) write_file(path, *test.file);

  auto document = load_settings(path);
  ASSERT_TRUE(document.has_value()) << document.error();
  for (const Step& step : test.steps) {
    if (step.add) {
      add_stop_hook(*document, step.command);
    } else {
      remove_stop_hook(*document);
    }
  }
  EXPECT_EQ(*document, Document::parse(test.expected)) << document->dump();
}

// Groups the edits must leave alone. The first two carry no marker at all, while the third has the
// marker key with a string value, which the ownership test rejects.
const std::string kUserA = R"({"matcher":"A","hooks":[]})";
const std::string kUserB = R"({"matcher":"B"})";
const std::string kNotOurs = R"({"_orviaTelemetry":"true","matcher":"*"})";

// The cases with several program groups check the index arithmetic of add_stop_hook. In [A, one,
// B, two] the first owned index is 1; erasing leaves [A, B] and the insert gives [A, new, B]. In
// [one, two] the index is 0 but the array is then empty, so the new group is appended. The cases
// with a wrongly typed "hooks" or "Stop" show the asymmetry between the edits: add replaces the
// value where it stands, remove leaves it untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsMergeCases,
    ::testing::Values(
        MergeCase{"MissingFileThenAdd",
                  std::nullopt,
                  {add("c")},
                  R"({"hooks":{"Stop":[)" + group("c") + "]}}"},
        MergeCase{"BlankFileThenAdd",
                  " \n\t\r\n ",
                  {add("c")},
                  R"({"hooks":{"Stop":[)" + group("c") + "]}}"},
        MergeCase{"MissingFileThenRemove", std::nullopt, {kRemove}, "{}"},
        MergeCase{"AddTwiceKeepsOneEntry",
                  "{}",
                  {add("c"), add("c")},
                  R"({"hooks":{"Stop":[)" + group("c") + "]}}"},
        MergeCase{"AddReplacesCommandInPlaceBetweenUserGroups",
                  R"({"hooks":{"Stop":[)" + kUserA + "," + group("old") + "," + kUserB + "]}}",
                  {add("new")},
                  R"({"hooks":{"Stop":[)" + kUserA + "," + group("new") + "," + kUserB + "]}}"},
        MergeCase{"RemoveKeepsUserGroupsInOrder",
                  R"({"hooks":{"Stop":[)" + kUserA + "," + group("old") + "," + kUserB + "]}}",
                  {kRemove},
                  R"({"hooks":{"Stop":[)" + kUserA + "," + kUserB + "]}}"},
        MergeCase{"TwoProgramGroupsCollapseAtTheFirst",
                  R"({"hooks":{"Stop":[)" + kUserA + "," + group("one") + "," + kUserB + "," +
                      group("two") + "]}}",
                  {add("new")},
                  R"({"hooks":{"Stop":[)" + kUserA + "," + group("new") + "," + kUserB + "]}}"},
        MergeCase{"FirstProgramGroupLastAfterRemovalIsAppended",
                  R"({"hooks":{"Stop":[)" + group("one") + "," + group("two") + "]}}",
                  {add("new")},
                  R"({"hooks":{"Stop":[)" + group("new") + "]}}"},
        MergeCase{
            "TwoProgramGroupsAllRemoved",
            R"({"hooks":{"Stop":[)" + group("one") + "," + kUserA + "," + group("two") + "]}}",
            {kRemove},
            R"({"hooks":{"Stop":[)" + kUserA + "]}}"},
        MergeCase{"StringMarkerIsNotOursOnAdd",
                  R"({"hooks":{"Stop":[)" + kNotOurs + "]}}",
                  {add("c")},
                  R"({"hooks":{"Stop":[)" + kNotOurs + "," + group("c") + "]}}"},
        MergeCase{"StringMarkerIsNotOursOnRemove",
                  R"({"hooks":{"Stop":[)" + kNotOurs + R"(,{"_orviaTelemetry":1},"x"]}})",
                  {kRemove},
                  R"({"hooks":{"Stop":[)" + kNotOurs + R"(,{"_orviaTelemetry":1},"x"]}})"},
        MergeCase{"HooksStringReplacedInPlaceOnAdd",
                  R"({"a":1,"hooks":"nope","z":2})",
                  {add("c")},
                  R"({"a":1,"hooks":{"Stop":[)" + group("c") + R"(]},"z":2})"},
        MergeCase{"HooksStringUntouchedOnRemove",
                  R"({"hooks":"nope"})",
                  {kRemove},
                  R"({"hooks":"nope"})"},
        MergeCase{"StopObjectReplacedOnAdd",
                  R"({"hooks":{"Pre":[],"Stop":{"x":1}}})",
                  {add("c")},
                  R"({"hooks":{"Pre":[],"Stop":[)" + group("c") + "]}}"},
        MergeCase{"StopObjectUntouchedOnRemove",
                  R"({"hooks":{"Stop":{"x":1}}})",
                  {kRemove},
                  R"({"hooks":{"Stop":{"x":1}}})"},
        MergeCase{"EmptiedStopStaysAnEmptyArray",
                  R"({"hooks":{"Stop":[)" + group("c") + "]}}",
                  {kRemove},
                  R"({"hooks":{"Stop":[]}})"}),
    [](const auto& info) { return info.param.name; });

// Key order, untouched values and the exact file format, on one small fixture.
TEST(SettingsMerge, RoundTripKeepsKeyOrderAndWritesTheFileFormat) {
  TempDir dir;
  const auto path = dir.path() / "settings.json";
  write_file(path, R"({"zeta": {"b": [], "a": {}}, "hooks": {"PreToolUse": [1, 2.5, null]},)"
                   R"( "alpha": "caf\u00e9 \"q\" ✓", "n": -3})");
  auto document = load_settings(path);
  ASSERT_TRUE(document.has_value()) << document.error();
  add_stop_hook(*document, "node '/h/.claude/orvia-telemetry-hook.mjs'");

  const auto text = to_json_string(*document);
  ASSERT_TRUE(text.has_value()) << text.error();
  // "Stop" comes after "PreToolUse" because a new key goes to the end of its object, and "hooks"
  // keeps its place between "zeta" and "alpha".
  EXPECT_EQ(*text, R"({
  "zeta": {
    "b": [],
    "a": {}
  },
  "hooks": {
    "PreToolUse": [
      1,
      2.5,
      null
    ],
    "Stop": [
      {
        "_orviaTelemetry": true,
        "matcher": "*",
        "hooks": [
          {
            "type": "command",
            "command": "node '/h/.claude/orvia-telemetry-hook.mjs'"
          }
        ]
      }
    ]
  },
  "alpha": "café \"q\" ✓",
  "n": -3
})");
}

TEST(SettingsMerge, RefusesAnythingButAJsonObject) {
  TempDir dir;
  const auto path = dir.path() / "settings.json";
  // 1e400 is JSON no double can hold: read back, it could not be written as it was. Nesting as
  // deep as the last one's overflows the stack of the recursive copy and write of an edit.
  const std::string deep = "{\"a\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  // In order: an array, a syntax error, a bare string, a truncated object, a number out of range
  // and excessive nesting. The array and the string are valid JSON and reach the top-level type
  // check; the nesting is caught by the depth limit.
  for (const std::string& text :
       {std::string("[]"), std::string("{\"a\": 1,\n  oops}"), std::string("\"text\""),
        std::string("{\"a\": 1"), std::string("{\"limit\": 1e400}"), deep}) {
    // The trace is cut because the last text is over 200000 characters long.
    SCOPED_TRACE(text.substr(0, 40));
    write_file(path, text);
    const auto document = load_settings(path);
    ASSERT_FALSE(document.has_value());
    EXPECT_TRUE(document.error().starts_with(path.string() + " is not valid JSON ("))
        << document.error();
    EXPECT_TRUE(document.error().ends_with("); refusing to overwrite it")) << document.error();
  }
  // The stray word starts after two spaces on the second line, so the parser's own position has to
  // survive into the refusal for the user to find the mistake.
  write_file(path, "{\"a\": 1,\n  oops}");
  EXPECT_NE(load_settings(path).error().find("line 2, column 3"), std::string::npos)
      << load_settings(path).error();
}

TEST(SettingsMerge, UnreadableFileReportsTheSystemError) {
  TempDir dir;
  // Opening a directory read-only succeeds and the read then fails with EISDIR, 21 on Linux. This
  // therefore covers the read error branch, including the errno saved across close.
  const auto document = load_settings(dir.path());
  ASSERT_FALSE(document.has_value());
  EXPECT_EQ(document.error(), "Is a directory (os error 21)");
}

TEST(SettingsMerge, InvalidUtf8CannotBeWritten) {
  // The byte 0xff cannot occur in UTF-8. The document is built by hand because the parser would
  // already refuse such text.
  Document document = Document::object();
  document["bad"] = std::string("\xff");
  EXPECT_FALSE(to_json_string(document).has_value());
}

}  // namespace
}  // namespace orvia::telemetry::settings_merge
