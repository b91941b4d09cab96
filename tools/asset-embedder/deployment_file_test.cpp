/*
 * Feeds settings text to read_deployment and compares either the parsed values or a fragment of
 * the error. Except for the malformed-text and committed-file tests, each case starts from
 * local_settings(), changes some entries and serialises the result, so it differs from an accepted
 * document only in what it sets. In the tables an empty error marks a case that must be accepted.
 * The tests share no mutable state and can run in any order. The last one reads the real files
 * under ORVIA_CONFIG_DIR, so breaking a rule in a committed profile fails here.
 */
#include "deployment_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace orvia::asset_embedder {
namespace {

using Json = nlohmann::ordered_json;

// Has the required length and only base64 letters; its acceptance below shows that the check looks
// at the shape of a key, not at what it decodes to.
const std::string kKey(152, 'A');

Json local_settings() {
  return Json::parse(R"({
    "profile": "local",
    "appOrigin": "orvia://localhost",
    "gateway": {"production": "https://gw.example", "development": "http://127.0.0.1:47800"},
    "cdn": {"origin": "http://127.0.0.1:47802", "developmentOrigin": "http://localhost:47802"},
    "hostedAppsOrigin": "https://apps.example:8443",
    "documentsOrigin": "http://127.0.0.1:47800",
    "update": {"feedPath": "/orvia-studio-desktop/latest.json", "publicKey": ""}
  })");
}

TEST(DeploymentFile, DerivesOriginsEndpointsAndFeed) {
  Json settings = local_settings();
  settings["update"]["publicKey"] = kKey;
  const auto values = read_deployment(settings.dump());
  // ASSERT, not EXPECT: the lines below dereference the result, which holds no values after a
  // failure. The streamed error() is evaluated only when the assertion fails.
  ASSERT_TRUE(values.has_value()) << values.error();
  EXPECT_EQ(values->app_scheme, "orvia");
  EXPECT_EQ(values->app_host, "localhost");
  EXPECT_EQ(values->gateway_origin, "https://gw.example");
  EXPECT_EQ(values->development_gateway_origin, "http://127.0.0.1:47800");
  EXPECT_EQ(values->hosted_apps_origin, "https://apps.example:8443");
  EXPECT_EQ(values->documents_origin, "http://127.0.0.1:47800");
  EXPECT_EQ(values->hosted_apps_test_authority, "");
  EXPECT_EQ(values->ingest_endpoints[0], "https://gw.example/v1/telemetry/client");
  EXPECT_EQ(values->ingest_endpoints[1], "http://127.0.0.1:47800/v1/telemetry/client");
  // The two CDN origins in the fixture differ in host, so this shows that feedPath is joined to
  // cdn.origin and not to cdn.developmentOrigin.
  EXPECT_EQ(values->update_feed_url, "http://127.0.0.1:47802/orvia-studio-desktop/latest.json");
  EXPECT_EQ(values->update_public_key, kKey);
}

// One replacement in the accepted settings. The value is Json rather than a string so that a row
// can also supply the wrong type, such as the number 7.
struct Change {
  std::string pointer;
  Json value;
  std::string error;  // empty: accepted
};

TEST(DeploymentFile, ChecksEveryValue) {
  // The first row changes only the profile, yet must fail on the fixture's gateway.development,
  // because loopback http is tied to "local". Gateways may carry a base path such as /base, while
  // CDN and documents settings must be bare origins. The key rows separate two checks: 151 letters
  // fail on length, and 151 letters plus "!" have the right length but a character outside base64.
  const std::vector<Change> changes{
      {"/profile", "production", "gateway.development \"http://127.0.0.1:47800\": must be https"},
      {"/gateway/development", "http://gw-dev.example", "must be https"},
      {"/gateway/development", "http://localhost:47800", ""},
      {"/gateway/development", "https://gw-dev.example/base", ""},
      {"/gateway/production", "http://gw.example", "must be https"},
      {"/gateway/production", "https://user@gw.example", "only scheme, host, port and path"},
      {"/gateway/production", "https://gw.example/?q=1", "only scheme, host, port and path"},
      {"/gateway/production", "https://gw.example/", "must not end with \"/\""},
      {"/gateway/production", "gw.example", "unparsable URL"},
      {"/gateway/production", 7, "missing string /gateway/production"},
      {"/cdn/origin", "https://cdn.example/lib", "must be an origin"},
      {"/cdn/developmentOrigin", "http://cdn-dev.example", "must be https"},
      {"/hostedAppsOrigin", "ftp://apps.example", "must be https"},
      {"/documentsOrigin", "http://docs.example", "must be https"},
      {"/documentsOrigin", "https://docs.example/files", "must be an origin"},
      {"/appOrigin", "orvia://localhost/app", "appOrigin"},
      {"/update/feedPath", "latest.json", "update.feedPath"},
      {"/update/publicKey", std::string(151, 'A'), "152 characters of base64"},
      {"/update/publicKey", std::string(151, 'A') + "!", "152 characters of base64"},
      {"/profile", "", "profile must not be empty"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.pointer + " = " + change.value.dump());
    Json settings = local_settings();
    // A pointer that matches nothing would add a new entry instead of replacing one, so a misspelt
    // row would test the unchanged fixture.
    settings[Json::json_pointer(change.pointer)] = change.value;
    const auto values = read_deployment(settings.dump());
    if (change.error.empty()) {
      EXPECT_TRUE(values.has_value()) << values.error();
    } else {
      // A failure here ends the whole test, so the rows after it are not run.
      ASSERT_FALSE(values.has_value());
      EXPECT_TRUE(values.error().contains(change.error)) << values.error();
    }
  }
}

// Follows a key from the file's text through public_key_setting into read_deployment, then varies
// one condition at a time: no generated key, another profile, an explicit key.
TEST(DeploymentFile, GeneratedKeyOnlyForTheLocalProfileAndOnlyWhenTheBuildMadeOne) {
  // The signing tool's public-key file: a comment line and the key line.
  const std::string key_file =
      "untrusted comment: minisign public key FE5B6F22759FCD5\n"
      "RWTV/Fkn8rblD1j8ZkB2nSlmbV1ZP1yJLaiQmSdjsayJfnODro9KEtE9\n";
  const std::string generated = public_key_setting(key_file);
  ASSERT_EQ(generated.size(), 152U);

  Json settings = local_settings();
  settings["update"]["publicKey"] = "generate";
  const auto local = read_deployment(settings.dump(), generated);
  ASSERT_TRUE(local.has_value()) << local.error();
  EXPECT_EQ(local->update_public_key, generated);

  const auto missing = read_deployment(settings.dump());
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().contains("needs the build's generated key")) << missing.error();

  // Loopback http is refused outside the local profile, so these entries move to https first;
  // otherwise the error could be about an origin instead of the "generate" key.
  settings["profile"] = "production";
  settings["gateway"]["development"] = "https://gw-dev.example";
  settings["cdn"] = {{"origin", "https://cdn.example"}, {"developmentOrigin", "https://cdn.dev"}};
  settings["documentsOrigin"] = "https://gw.example";
  const auto production = read_deployment(settings.dump(), generated);
  ASSERT_FALSE(production.has_value());
  EXPECT_TRUE(production.error().contains("only for the local profile")) << production.error();

  // An explicit key is embedded as written, whatever the build generated.
  settings["update"]["publicKey"] = kKey;
  EXPECT_EQ(read_deployment(settings.dump(), generated)->update_public_key, kKey);
}

struct AuthorityCase {
  std::string profile;
  std::string hosted_apps_origin;
  Json authority;
  std::string error;  // empty: accepted
};

TEST(DeploymentFile, TestAuthorityOnlyForTheLocalProfilesLoopbackHttpsOrigin) {
  const std::string file = "orvia-gateway/artifact-ca.crt";
  // The production row keeps an https loopback origin, so only the profile can be what refuses it.
  // The path rows cover an absolute path, a "..", a "." and an empty component in the middle, at
  // the end or as the whole value.
  const std::vector<AuthorityCase> cases{
      {"local", "https://127.0.0.1:47803", file, ""},
      {"local", "https://localhost:47803", "ca.pem", ""},
      {"production", "https://127.0.0.1:47803", file, "only for the local profile"},
      {"local", "http://127.0.0.1:47803", file, "needs an https loopback hostedAppsOrigin"},
      {"local", "https://apps.example", file, "needs an https loopback hostedAppsOrigin"},
      {"local", "https://127.0.0.1:47803", "/etc/ssl/ca.crt", "must be a relative path"},
      {"local", "https://127.0.0.1:47803", "../artifact-ca.crt", "must be a relative path"},
      {"local", "https://127.0.0.1:47803", "orvia-gateway//ca.crt", "must be a relative path"},
      {"local", "https://127.0.0.1:47803", "orvia-gateway/./ca.crt", "must be a relative path"},
      {"local", "https://127.0.0.1:47803", "orvia-gateway/", "must be a relative path"},
      {"local", "https://127.0.0.1:47803", "", "must be a relative path"},
      {"local", "https://127.0.0.1:47803", 7, "must be a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile + " " + c.hosted_apps_origin + " " + c.authority.dump());
    Json settings = local_settings();
    // Makes the rest of the settings valid for another profile, leaving the authority as the only
    // thing to refuse.
    if (c.profile != "local") {
      settings["profile"] = c.profile;
      settings["gateway"]["development"] = "https://gw-dev.example";
      settings["cdn"] = {{"origin", "https://cdn.example"},
                         {"developmentOrigin", "https://cdn.dev"}};
      settings["documentsOrigin"] = "https://gw.example";
    }
    settings["hostedAppsOrigin"] = c.hosted_apps_origin;
    settings["hostedAppsTestAuthority"] = c.authority;
    const auto values = read_deployment(settings.dump());
    if (c.error.empty()) {
      ASSERT_TRUE(values.has_value()) << values.error();
      EXPECT_EQ(values->hosted_apps_test_authority, c.authority.get<std::string>());
    } else {
      ASSERT_FALSE(values.has_value());
      EXPECT_TRUE(values.error().contains(c.error)) << values.error();
    }
  }
}

TEST(DeploymentFile, RefusesMalformedText) {
  // "[]" is valid JSON but not an object, and the last text is an object that lacks the other
  // required settings.
  for (const std::string text : {"", "{", "[]", "{\"profile\": \"local\"}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_deployment(text).has_value());
  }
}

TEST(DeploymentFile, CommittedProfilesAreValid) {
  for (const auto profile : {"local", "production"}) {
    SCOPED_TRACE(profile);
    // If the file cannot be opened the text stays empty, which read_deployment refuses, so a
    // missing profile fails the test too.
    std::ifstream in(std::filesystem::path(ORVIA_CONFIG_DIR) /
                     (std::string("settings.") + profile + ".json"));
    std::ostringstream text;
    text << in.rdbuf();
    // Passing a key as the generated one lets a local profile that says "generate" be checked
    // without a build-made key.
    const auto values = read_deployment(text.str(), kKey);
    ASSERT_TRUE(values.has_value()) << values.error();
    EXPECT_EQ(values->profile, profile);
    // Only the local profile trusts an authority beyond the system's roots.
    EXPECT_EQ(values->hosted_apps_test_authority.empty(), std::string_view(profile) != "local");
  }
}

}  // namespace
}  // namespace orvia::asset_embedder
