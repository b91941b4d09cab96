/*
 * Checks how a release manifest moves through two stages: parse_manifest turns JSON text into a
 * Manifest, and select_update compares its version with the running one and picks the entry for a
 * platform. Failures are matched by a fragment of their error text. The stages fail at different
 * times: wrong top-level fields stop the parse, while a bad platform entry or version text
 * surfaces on selection.
 */
#include "updater/manifest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvia::updater {
namespace {

// The "channel" and "size" fields stand for unknown ones that must not disturb parsing. The
// numeric "url" under windows-x86_64 is deliberate: the manifest still parses, and the fault shows
// when that platform is selected.
constexpr const char* kManifest = R"({
  "version": "0.2.65",
  "notes": "Faster start-up",
  "pub_date": "2026-12-01T10:00:00Z",
  "channel": "stable",
  "platforms": {
    "linux-x86_64": { "url": "https://cdn.example/orvia-0.2.65", "signature": "c2ln", "size": 5 },
    "windows-x86_64": { "url": 7 }
  }
})";

// Falls back to an empty Manifest after a failed parse, because EXPECT_TRUE records the failure
// and lets the test run on.
Manifest parsed(const std::string& text) {
  auto manifest = parse_manifest(text);
  EXPECT_TRUE(manifest.has_value()) << manifest.error();
  return manifest.value_or(Manifest{});
}

TEST(UpdaterManifest, OffersTheNewerReleaseForThisPlatformIgnoringUnknownFields) {
  const auto update = select_update(parsed(kManifest), "0.2.64", "linux-x86_64");
  ASSERT_TRUE(update.has_value()) << update.error();
  // The outer result tells whether selection worked; the inner optional tells whether there is
  // anything to offer.
  ASSERT_TRUE(update->has_value());
  EXPECT_EQ((*update)->version, "0.2.65");
  EXPECT_EQ((*update)->current_version, "0.2.64");
  EXPECT_EQ((*update)->notes, "Faster start-up");
  EXPECT_EQ((*update)->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ((*update)->url, "https://cdn.example/orvia-0.2.65");
  EXPECT_EQ((*update)->signature, "c2ln");
}

TEST(UpdaterManifest, OffersNothingWhenTheRunningVersionIsEqualOrNewer) {
  // "0.2.65+local" counts as equal because build metadata does not affect order, and "1.0.0-rc.1"
  // is newer through its major number although it is a pre-release.
  for (const char* current : {"0.2.65", "0.2.65+local", "0.2.66", "1.0.0-rc.1"}) {
    const auto update = select_update(parsed(kManifest), current, "linux-x86_64");
    ASSERT_TRUE(update.has_value()) << update.error();
    EXPECT_FALSE(update->has_value()) << current;
  }
}

TEST(UpdaterManifest, NotesAndDateAreOptional) {
  const auto update = select_update(
      parsed(R"({"version":"1.0.0","platforms":{"p":{"url":"https://x/a","signature":"s"}}})"),
      "0.9.0", "p");
  ASSERT_TRUE(update.has_value() && update->has_value());
  EXPECT_EQ((*update)->notes, "");
  EXPECT_EQ((*update)->pub_date, "");
}

TEST(UpdaterManifest, ReportsUnusableManifestsClearly) {
  struct Case {
    const char* json;
    const char* error;
  };
  for (const Case& c : {
           Case{R"({"version": "0.2.65", )", "not valid JSON"},
           Case{R"(["0.2.65"])", "not a JSON object"},
           Case{R"({"platforms": {}})", "has no \"version\""},
           Case{R"({"version": 65, "platforms": {}})", "\"version\" is not a string"},
           Case{R"({"version": "0.2.65", "notes": ["a"], "platforms": {}})",
                "\"notes\" is not a string"},
           Case{R"({"version": "0.2.65"})", "has no \"platforms\""},
           Case{R"({"version": "0.2.65", "platforms": []})", "\"platforms\" is not an object"},
       }) {
    const auto manifest = parse_manifest(c.json);
    ASSERT_FALSE(manifest.has_value()) << c.json;
    EXPECT_NE(manifest.error().find(c.error), std::string::npos)
        << c.json << " gave: " << manifest.error();
  }
}

TEST(UpdaterManifest, ANewerReleaseWithoutAUsableEntryForThisPlatformIsAnError) {
  struct Case {
    const char* platform;
    const char* error;
  };
  // One platform is absent from kManifest; the other is present with an unusable url.
  for (const Case& c :
       {Case{"macos-aarch64", "no release for platform \"macos-aarch64\""},
        Case{"windows-x86_64", "\"windows-x86_64\" field \"url\" is not a string"}}) {
    const auto update = select_update(parsed(kManifest), "0.2.64", c.platform);
    ASSERT_FALSE(update.has_value()) << c.platform;
    EXPECT_NE(update.error().find(c.error), std::string::npos) << update.error();
  }
  // "latest" is a valid JSON string, so it passes the parse and fails when the versions are
  // compared.
  const auto bad_version = select_update(
      parsed(R"({"version":"latest","platforms":{"p":{"url":"https://x","signature":"s"}}})"),
      "0.2.64", "p");
  ASSERT_FALSE(bad_version.has_value());
  EXPECT_NE(bad_version.error().find("invalid version \"latest\""), std::string::npos);
}

}  // namespace
}  // namespace orvia::updater
