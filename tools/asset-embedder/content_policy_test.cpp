/*
 * Checks script hashing and policy building against exact text, first with made-up origins and
 * then with the committed settings files. The last test runs the whole path from a settings file
 * through read_deployment and policy_sources to build_policy, so an edit to those files can make
 * it fail.
 */
#include "content_policy.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvia::asset_embedder {
namespace {

TEST(ContentPolicy, HashSourcesAreSha256InBase64) {
  // Known SHA-256 values of the empty text and of "abc" pin the digest, the padded base64 and the
  // quotes around the source.
  EXPECT_EQ(script_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(script_hash_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // The HTML parser turns CR LF and lone CR into LF before the browser hashes a script.
  EXPECT_EQ(script_hash_source("a\r\nb\rc"), script_hash_source("a\nb\nc"));
  // Newlines are converted but not trimmed: a final one is part of the hashed text.
  EXPECT_NE(script_hash_source("a\n"), script_hash_source("a"));
}

TEST(ContentPolicy, BuildsEveryDirective) {
  const PolicySources sources{
      .script_hashes = {"'sha256-AAA='", "'sha256-BBB='"},
      .cdn_origin = "https://cdn.example",
      .development_cdn_origin = "https://cdn-dev.example",
      .gateway_origin = "https://gw.example",
      .development_gateway_origin = "http://127.0.0.1:47800",
      .hosted_apps_origin = "https://apps.example",
      .documents_origin = "https://docs.example",
  };
  // Comparing the whole string also pins the order of directives and sources, and that nothing
  // follows the last directive.
  EXPECT_EQ(build_policy(sources),
            "default-src 'self'; "
            "script-src 'self' 'sha256-AAA=' 'sha256-BBB=' https://cdn.example "
            "https://cdn-dev.example; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob: http://127.0.0.1:47800 https://gw.example; "
            "connect-src 'self' http://127.0.0.1:47800 https://gw.example; "
            "frame-src https://apps.example https://docs.example; "
            "object-src 'none'; base-uri 'self'; frame-ancestors 'none'");
}

TEST(ContentPolicy, ListsASharedOriginOnce) {
  const PolicySources sources{
      .script_hashes = {},
      .cdn_origin = "https://cdn.example",
      .development_cdn_origin = "https://cdn.example",
      .gateway_origin = "https://gw.example",
      .development_gateway_origin = "https://gw.example",
      .hosted_apps_origin = "https://apps.example",
      .documents_origin = "https://gw.example",
  };
  const std::string policy = build_policy(sources);
  // The closing ";" matters: a second copy of the origin would stand before it and the text would
  // no longer match.
  EXPECT_TRUE(policy.contains("script-src 'self' https://cdn.example;")) << policy;
  EXPECT_TRUE(policy.contains("connect-src 'self' https://gw.example;")) << policy;
}

// The committed profiles' frames: the local profile's hosted-apps origin is the local gateway's
// TLS artifact origin, which also serves the documents the chat previews.
TEST(ContentPolicy, CommittedProfilesFrameTheirHostedAppsOrigin) {
  // The separators at both ends make the match cover the whole directive, so an additional frame
  // origin fails the test too. The local profile expects a single origin.
  const std::pair<const char*, const char*> cases[] = {
      {"local", "; frame-src https://127.0.0.1:47803;"},
      {"production", "; frame-src https://apps.orvia.example https://gateway.orvia.example;"},
  };
  for (const auto& [profile, frames] : cases) {
    SCOPED_TRACE(profile);
    std::ifstream in(std::filesystem::path(ORVIA_CONFIG_DIR) /
                     (std::string("settings.") + profile + ".json"));
    std::ostringstream text;
    text << in.rdbuf();
    // 152 letters A pass the length and base64 checks if a profile asks for a generated key; the
    // policy does not depend on the key.
    const auto values = read_deployment(text.str(), std::string(152, 'A'));
    ASSERT_TRUE(values.has_value()) << values.error();
    const std::string policy = build_policy(policy_sources(*values, {}));
    EXPECT_TRUE(policy.contains(frames)) << policy;
  }
}

}  // namespace
}  // namespace orvia::asset_embedder
