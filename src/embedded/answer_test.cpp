/*
 * Checks the served responses against the fixture site on disk and the generated table built from
 * it. One test walks request paths through lookup, decompression and headers, one checks that
 * identical files share storage, and one recomputes script hashes to compare them with the
 * generated policy. The helpers read fixture files, pick headers and build hash sources, so
 * expected values come from the site itself rather than from copied constants.
 */
#include "answer.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "asset_table.hpp"
#include "settings.hpp"
#include "text/base64.hpp"

namespace orvia::embedded {
namespace {

// Reads in binary mode so that the comparison is byte for byte. The leading slash is dropped
// because joining a folder with an absolute path would discard the folder. A file that cannot be
// opened gives an empty string, not an error.
std::string fixture_file(std::string_view path) {
  std::ifstream in(std::filesystem::path(ORVIA_FIXTURE_SITE) / path.substr(1), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return std::move(content).str();
}

// Names are compared exactly, and the empty optional lets a test tell an absent header from an
// empty one.
std::optional<std::string_view> header(const Response& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// The text between `open` and the next "</script>" of `html`.
std::string_view script_after(std::string_view html, std::string_view open) {
  // The closing tag is searched from the end of the opening one, so scripts earlier in the page
  // are passed over.
  const auto start = html.find(open) + open.size();
  return html.substr(start, html.find("</script>", start) - start);
}

// Builds a policy source in the form 'sha256-...' with its single quotes, from the raw text. Each
// byte counts, so whitespace and line breaks inside the script must stay as they are.
std::string sha256_source(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return "'sha256-" + text::to_base64({reinterpret_cast<const char*>(digest), sizeof digest}) + "'";
}

struct Case {
  std::string_view request;
  std::string_view served;
  std::string_view mime;
};

// Covers the three lookup steps: an exact entry, the folder's index page, and the root document
// for the rest. "/SDK/main.js" falls through to the root because lookup is case-sensitive, and so
// does a missing script, which is therefore answered as HTML.
TEST(Answer, ResolvesPathsAndTypes) {
  constexpr std::array<Case, 18> cases{{
      {"/chat", "/index.html", "text/html"},
      {"/agents/inbox?x=1#y", "/index.html", "text/html"},
      {"/apps/1b4e28ba-2fa1-11d2-883f-0016d3cca427", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/docs?page=2", "/docs/index.html", "text/html"},
      {"/sdk/main.js", "/sdk/main.js", "text/javascript"},
      {"/sdk/main.js?v=2#top", "/sdk/main.js", "text/javascript"},
      {"/SDK/main.js", "/index.html", "text/html"},
      {"/assets/root.css", "/assets/root.css", "text/css"},
      {"/favicon.svg", "/favicon.svg", "image/svg+xml"},
      {"/assets/texture.jpg", "/assets/texture.jpg", "image/jpeg"},
      {"/robots.txt", "/robots.txt", "text/plain"},
      // No extension: the content decides.
      {"/assets/notice", "/assets/notice", "text/plain"},
      {"/assets/preview", "/assets/preview", "image/png"},
      {"/chat/assets/missing-0000.js", "/index.html", "text/html"},
  }};
  for (const auto& c : cases) {
    // Names the failing request in the output, as the assertions themselves are shared by all
    // cases.
    SCOPED_TRACE(c.request);
    const auto response = answer(c.request);
    // Stops the test here, since the lines below dereference the response.
    ASSERT_TRUE(response.has_value()) << response.error();
    EXPECT_EQ(response->path, c.served);
    EXPECT_EQ(response->body, fixture_file(c.served));
    EXPECT_EQ(response->mime_type, c.mime);
    // An absent header compares unequal to the expected value, so this also proves that the header
    // is there.
    EXPECT_EQ(header(*response, "Content-Type"), c.mime);
    EXPECT_EQ(header(*response, "X-Content-Type-Options"), "nosniff");
    const auto policy = header(*response, "Content-Security-Policy");
    if (c.mime == "text/html") {
      EXPECT_EQ(policy, generated::content_security_policy());
    } else {
      EXPECT_FALSE(policy.has_value());
    }
  }
}

TEST(Answer, IdenticalFilesShareOneBlob) {
  const auto entries = generated::entries();
  // The search result is dereferenced directly, so the paths passed in must exist in the fixture
  // table.
  auto blob_of = [&](std::string_view path) {
    return std::ranges::find(entries, path, &generated::AssetEntry::path)->blob;
  };
  EXPECT_EQ(blob_of("/chat/assets/shared-1a2b.js"), blob_of("/agents/assets/shared-1a2b.js"));
  // The fixture has exactly one pair of identical files.
  EXPECT_EQ(generated::blobs().size(), entries.size() - 1);

  const auto chat = answer("/chat/assets/shared-1a2b.js");
  const auto agents = answer("/agents/assets/shared-1a2b.js");
  ASSERT_TRUE(chat && agents);
  EXPECT_EQ(chat->body, agents->body);
  // The same file name with different content must not be merged: sharing goes by content.
  EXPECT_NE(answer("/chat/main.js")->body, answer("/agents/main.js")->body);
}

TEST(Answer, PolicyAdmitsEveryInlineScriptAndTheConfiguredOrigins) {
  const std::string root = fixture_file("/index.html");
  const std::string guide = fixture_file("/docs/index.html");
  // The bare tag does not match one with attributes, so the import map needs its own search below.
  const std::string theme = sha256_source(script_after(root, "<script>"));
  const std::string import_map = sha256_source(script_after(root, "<script type=\"importmap\">"));
  const std::string guide_script = sha256_source(script_after(guide, "<script>"));

  const auto& deployment = config::settings().deployment;
  const std::string policy(generated::content_security_policy());
  const auto script_start = policy.find("; script-src 'self' ");
  ASSERT_NE(script_start, std::string::npos) << policy;
  // Cuts out the one directive, from its leading semicolon up to the next. The added space gives
  // the last source a space on both sides, so the check below matches whole sources and not the
  // beginning of a longer one.
  const std::string script_src =
      policy.substr(script_start, policy.find(';', script_start + 1) - script_start) + " ";
  for (const std::string& source :
       {theme, import_map, guide_script, std::string(deployment.cdn_origin),
        std::string(deployment.development_cdn_origin)}) {
    EXPECT_TRUE(script_src.contains(" " + source + " ")) << source << " missing in " << policy;
  }
  // External scripts need no hash: exactly the three inline ones are listed.
  std::size_t hashes = 0;
  // Moves on by one character after each hit, so that the same hash is not counted twice.
  for (auto at = script_src.find("'sha256-"); at != std::string::npos;
       at = script_src.find("'sha256-", at + 1)) {
    ++hashes;
  }
  EXPECT_EQ(hashes, 3u) << script_src;
  EXPECT_TRUE(policy.starts_with("default-src 'self'; script-src")) << policy;
  // Hosted apps first, then the document host of the chat's previews (the local profile's
  // artifact origin serves both, so there it is written once).
  const std::string frames = "; frame-src " + std::string(deployment.hosted_apps_origin);
  const auto frames_at = policy.find(frames);
  ASSERT_NE(frames_at, std::string::npos) << policy;
  // The origin must end here. Any other character would mean that the match was only the start of
  // a longer origin.
  const char after_frames = policy.at(frames_at + frames.size());
  EXPECT_TRUE(after_frames == ' ' || after_frames == ';') << policy;
  EXPECT_TRUE(policy.ends_with("; object-src 'none'; base-uri 'self'; frame-ancestors 'none'"))
      << policy;
}

}  // namespace
}  // namespace orvia::embedded
