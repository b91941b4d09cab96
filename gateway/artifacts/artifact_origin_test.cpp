/*
 * Exercises the artifact origin over real HTTPS against a running gateway. The tests create apps
 * and drafts through the ordinary API, take the keyed base path from the source answers, and then
 * fetch files from the artifact port. They cover content types, framing policy, the change of
 * address with each draft revision, refusal of altered addresses, and how the certificate
 * authority survives restarts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/system/system_error.hpp>
#include <fstream>
#include <sstream>
#include <vector>

#include "apps/app_test_calls.h"
#include "artifacts/test_authority.h"
#include "testing/https_get.h"
#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode keeps the bytes exact for comparison; a file that cannot be opened reads as an empty
// string.
std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The key segment of a files base ("/apps/{id}/v2/{key}/" or ".../draft/r1/{key}/").
std::string key_of(const std::string& base) {
  // The search starts before the final slash. In "/apps/a/v2/K/" (13 characters) it finds the
  // slash at index 10, so the key starts at 11 and has length 13 - 1 - 11 = 1.
  const auto start = base.rfind('/', base.size() - 2) + 1;
  return base.substr(start, base.size() - 1 - start);
}

// GoogleTest builds a new fixture for each test, so each one has its own gateway, with its own
// directory and apps.
class ArtifactOrigin : public ::testing::Test {
 protected:
  HttpsAnswer get(const std::string& target) {
    // Trusts the authority certificate from this gateway's own directory, so each fetch also
    // checks the TLS chain.
    return https_get(gateway_.artifact_port(), gateway_.dir() / "artifact-ca.crt", target);
  }
  std::string create_app() {
    // One file at the top level, one in a subfolder and one binary, so that nested paths and
    // Base64 decoding are both covered.
    const json files = json::array({
        {{"path", "index.html"}, {"encoding", "utf8"}, {"content", "<h1>Pipeline</h1>"}},
        {{"path", "assets/app.js"}, {"encoding", "utf8"}, {"content", "orvia.ready;"}},
        // The bytes 0x89 'P' 'N' 'G' 0x00.
        {{"path", "logo.png"}, {"encoding", "base64"}, {"content", "iVBORwA="}},
    });
    auto answer = gateway_.client().Post("/api/apps", bearer(gateway_.sign_in(kMemberOid)),
                                         json{{"name", "Pipeline"}, {"files", files}}.dump(),
                                         "application/json");
    EXPECT_EQ(answer->status, 201) << answer->body;
    return json_of(answer)["appId"].get<std::string>();
  }
  // The path of files on this origin as a source answer names them: `source_route` is the draft's
  // ("draft/source") or a version's ("source?version=N").
  std::string files_base(const std::string& token, const std::string& app,
                         const std::string& source_route) {
    const auto source =
        json_of(AppCalls(gateway_).send("GET", token, "/api/apps/" + app + "/" + source_route));
    const std::string origin = "https://127.0.0.1:" + std::to_string(gateway_.artifact_port());
    // The source answer gives an absolute address; the origin is cut off because get takes only a
    // path. If "cdnBase" is missing, the expectation below reports it and substr then throws.
    const auto base = source.value("cdnBase", std::string());
    EXPECT_TRUE(base.starts_with(origin + "/")) << base;
    return base.substr(origin.size());
  }
  std::string studio_origins() const {
    // The browser port differs from run to run, so the expected policy is put together at run
    // time.
    return "frame-ancestors http://127.0.0.1:" + std::to_string(gateway_.browser_port()) +
           " orvia://localhost";
  }
  RunningGateway gateway_;
};

TEST_F(ArtifactOrigin, ServesTheKitAndTheBuiltBridgeOnlyToTheStudiosFrames) {
  // Written while the gateway is already running, so the test depends on the script being looked
  // up when it is requested.
  fs::create_directories(gateway_.dir() / "browser" / "artifact-bridge");
  std::ofstream(gateway_.dir() / "browser" / "artifact-bridge" / "orvia-bridge.js")
      << "window.orvia = {};";

  const auto kit = get("/_kit/v1/orvia-app-kit.css");
  EXPECT_EQ(kit.status, 200);
  EXPECT_EQ(kit.header("Content-Type"), "text/css; charset=utf-8");
  // Looks for one variable name rather than the full text, so restyling the kit does not break the
  // test.
  EXPECT_NE(kit.body.find("--bw-surface-page"), std::string::npos);
  EXPECT_EQ(kit.header("Content-Security-Policy"), studio_origins());

  const auto bridge = get("/artifact-bridge/orvia-bridge.js");
  EXPECT_EQ(bridge.status, 200);
  EXPECT_EQ(bridge.header("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(bridge.body, "window.orvia = {};");
  EXPECT_EQ(bridge.header("Content-Security-Policy"), studio_origins());

  // Even a path that leads nowhere must carry the framing policy.
  const auto other = get("/index.html");
  EXPECT_EQ(other.status, 404);
  EXPECT_EQ(other.header("Content-Security-Policy"), studio_origins());
}

TEST_F(ArtifactOrigin, ServesEachStoredFileOfAVersionWithItsType) {
  const std::string app = create_app();
  const auto base = files_base(gateway_.sign_in(kMemberOid), app, "source?version=1");
  const auto page = get(base + "index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.body, "<h1>Pipeline</h1>");
  EXPECT_EQ(page.header("Content-Security-Policy"), studio_origins());

  const auto script = get(base + "assets/app.js");
  EXPECT_EQ(script.header("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(script.body, "orvia.ready;");

  const auto logo = get(base + "logo.png");
  EXPECT_EQ(logo.header("Content-Type"), "image/png");
  // The explicit length keeps the final zero byte, where a plain C string would end.
  EXPECT_EQ(logo.body, std::string("\x89PNG\0", 5));
}

TEST_F(ArtifactOrigin, ServesTheDraftOnlyAtItsCurrentRevisionsOwnAddress) {
  const std::string app = create_app();
  const std::string ben = gateway_.sign_in(kMemberOid);
  AppCalls calls(gateway_);
  // An assertion rather than an expectation, because the addresses below rely on this being
  // revision 1.
  ASSERT_EQ(calls.write_draft(ben, app, one_page("<h1>Draft one</h1>")), 1);
  const auto first = files_base(ben, app, "draft/source");
  const auto page = get(first + "index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page.body, "<h1>Draft one</h1>");
  EXPECT_EQ(page.header("Content-Security-Policy"), studio_origins());
  // The revision alone is not the address: someone who knows the app's id cannot read its draft.
  ASSERT_TRUE(first.starts_with("/apps/" + app + "/draft/r1/")) << first;
  // The first guess has no key segment at all. The second has a well-formed but wrong key of 22
  // characters, the length 16 bytes take in unpadded Base64.
  for (const auto& guessed : {"/apps/" + app + "/draft/r1/index.html",
                              "/apps/" + app + "/draft/r1/AAAAAAAAAAAAAAAAAAAAAA/index.html"}) {
    EXPECT_EQ(get(guessed).status, 404) << guessed;
  }

  ASSERT_EQ(calls.write_draft(ben, app, one_page("<h1>Draft two</h1>")), 2);
  const auto second = files_base(ben, app, "draft/source");
  EXPECT_TRUE(second.starts_with("/apps/" + app + "/draft/r2/")) << second;
  // Saving revision 2 retires the first address, although its key was right for revision 1.
  EXPECT_EQ(get(first + "index.html").status, 404);
  EXPECT_EQ(get(second + "index.html").body, "<h1>Draft two</h1>");

  ASSERT_EQ(calls.send("POST", ben, "/api/apps/" + app + "/draft/publish")->status, 201);
  // Publishing ends the draft, so its last address stops working as well.
  EXPECT_EQ(get(second + "index.html").status, 404);
  // The published version has a key of its own, not the last revision's.
  const auto published = files_base(ben, app, "source?version=2");
  ASSERT_TRUE(published.starts_with("/apps/" + app + "/v2/")) << published;
  EXPECT_NE(key_of(published), key_of(second));
  EXPECT_EQ(get(published + "index.html").body, "<h1>Draft two</h1>");
  // Publishing leaves the earlier version readable with its old content.
  EXPECT_EQ(get(files_base(ben, app, "source?version=1") + "index.html").body, "<h1>Pipeline</h1>");
}

TEST_F(ArtifactOrigin, RefusesAnythingButAStoredFileOfAStoredVersionOrTheCurrentDraft) {
  const std::string app = create_app();
  const std::string own = "/apps/" + app;
  const std::string ben = gateway_.sign_in(kMemberOid);
  AppCalls calls(gateway_);
  // Both stored pages contain the word "Pipeline", so finding it in a refusal further down would
  // mean that a page had leaked.
  ASSERT_EQ(calls.write_draft(ben, app,
                              {utf8_file("index.html", "<h1>Pipeline draft</h1>"),
                               utf8_file("assets/app.js", "orvia.ready;")}),
            1);
  const auto draft = files_base(ben, app, "draft/source");
  // Keeps the trailing slash, giving "{key}/", so it can be put directly before a file name. The
  // version's key gets the same form below.
  const auto key = draft.substr(std::string(own + "/draft/r1/").size());
  const auto version = files_base(ben, app, "source?version=1");
  const auto version_key = key_of(version) + "/";
  // Shows first that the unaltered addresses work; otherwise the refusals below would prove
  // nothing.
  ASSERT_EQ(get(draft + "index.html").status, 200);
  ASSERT_EQ(get(version + "index.html").status, 200);
  // Without its own key a version answers exactly like a missing file.
  for (const auto& unkeyed : {
           // Here "index.html" stands where the key belongs and no slash follows it, so parsing
           // fails. In the next address "assets" is taken for the key and does not match.
           own + "/v1/index.html",
           own + "/v1/assets/app.js",
           own + "/v1/AAAAAAAAAAAAAAAAAAAAAA/index.html",        // a wrong key
           own + "/v1/" + key + "index.html",                    // the draft's key
           own + "/v1/" + version_key.substr(1) + "index.html",  // a key one character short
           version + "missing.html",
       }) {
    const auto answer = get(unkeyed);
    EXPECT_EQ(answer.status, 404) << unkeyed;
    EXPECT_EQ(answer.body, "not found\n") << unkeyed;
  }
  // Each target changes one part of a working address: number, prefix, key, app id or file path.
  const std::vector<std::string> targets = {
      own + "/v2/" + version_key + "index.html",  // no such version
      own + "/v0/" + version_key + "index.html",
      own + "/1/" + version_key + "index.html",  // no "v"
      own + "/v1x/" + version_key + "index.html",
      version,                                       // no file
      version + "../" + version_key + "index.html",  // climbing, plain or escaped
      version + "%2e%2e/" + version_key + "index.html",
      version + "assets/../index.html",
      version + "./index.html",
      version + "/index.html",
      version + "assets%5capp.js",  // a backslash
      version + "index.html%00.png",
      "/apps/not-an-id/v1/" + version_key + "index.html",
      "/apps/00000000-0000-4000-8000-000000000000/v1/" + version_key + "index.html",
      own + "/draft/r2/" + key + "index.html",  // no such revision
      own + "/draft/r0/" + key + "index.html",
      own + "/draft/1/" + key + "index.html",
      own + "/draft/r1x/" + key + "index.html",
      own + "/draft/r/" + key + "index.html",
      own + "/draft/" + key + "index.html",
      draft,
      draft + "../" + key + "index.html",
      draft + "%2e%2e/" + key + "index.html",
      draft + "assets/../index.html",
      draft + "/index.html",
      draft + "assets%5capp.js",
      own + "/drafts/r1/" + key + "index.html",
      own + "/draft/r1/" + version_key + "index.html",  // the version's key
  };
  for (const auto& target : targets) {
    const auto answer = get(target);
    // The origin's own lookups answer 404; 400 is accepted too, for a target refused before it
    // reaches them.
    EXPECT_TRUE(answer.status == 404 || answer.status == 400) << target << " " << answer.status;
    EXPECT_EQ(answer.body.find("Pipeline"), std::string::npos) << target;
  }
}

TEST_F(ArtifactOrigin, KeepsItsAuthorityPrivateAndAcrossRestarts) {
  const auto files = artifacts::tls_files_in(gateway_.dir());
  for (const auto& file : {files.ca_cert, files.ca_key, files.server_cert, files.server_key}) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
    // The mask drops the file type bits, leaving the permissions: 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600) << file;
  }
  // Read before the restart, so that a reissued certificate would show up as a difference.
  const std::string authority = read_all(files.ca_cert);
  const std::string server = read_all(files.server_cert);
  gateway_.restart();
  EXPECT_EQ(read_all(files.ca_cert), authority);
  EXPECT_EQ(read_all(files.server_cert), server);

  // A lost server certificate is issued again by the same authority, which clients still trust.
  fs::remove(files.server_cert);
  gateway_.restart();
  EXPECT_EQ(read_all(files.ca_cert), authority);
  EXPECT_NE(read_all(files.server_cert), server);
  // The fetch trusts only the authority file, so it succeeds only if the new server certificate
  // was signed by that authority.
  EXPECT_EQ(get("/_kit/v1/orvia-app-kit.css").status, 200);
}

TEST_F(ArtifactOrigin, IsRefusedByAClientThatDoesNotTrustItsAuthority) {
  // The second gateway has an authority of its own. Trusting that one while connecting to the
  // first must fail in the handshake, so the requested path plays no part.
  RunningGateway other;
  EXPECT_THROW(https_get(gateway_.artifact_port(), other.dir() / "artifact-ca.crt", "/"),
               boost::system::system_error);
}

}  // namespace
}  // namespace orvia::gateway::testing
