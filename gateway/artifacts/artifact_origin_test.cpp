#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <fstream>
#include <sstream>
#include <vector>

#include "apps/app_test_calls.h"
#include "artifacts/test_authority.h"
#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace fs = std::filesystem;
using nlohmann::json;

struct Answer {
  int status = 0;
  std::string content_type;
  std::string policy;
  std::string body;
};

// One GET over TLS, trusting only the authority in `ca`; throws when the handshake fails.
Answer https_get(int port, const fs::path& ca, const std::string& target) {
  asio::io_context io;
  asio::ssl::context tls(asio::ssl::context::tls_client);
  tls.load_verify_file(ca.string());
  tls.set_verify_mode(asio::ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> stream(io, tls);
  stream.set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
  beast::get_lowest_layer(stream).connect(
      asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
  stream.handshake(asio::ssl::stream_base::client);
  beast::http::request<beast::http::empty_body> request(beast::http::verb::get, target, 11);
  request.set(beast::http::field::host, "127.0.0.1:" + std::to_string(port));
  request.keep_alive(false);
  beast::http::write(stream, request);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  beast::http::read(stream, buffer, response);
  return {static_cast<int>(response.result_int()),
          std::string(response[beast::http::field::content_type]),
          std::string(response["Content-Security-Policy"]), response.body()};
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ArtifactOrigin : public ::testing::Test {
 protected:
  Answer get(const std::string& target) {
    return https_get(gateway_.artifact_port(), gateway_.dir() / "artifact-ca.crt", target);
  }
  std::string create_app() {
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
  // The path of the draft's files on this origin, as its source names them.
  std::string draft_base(const std::string& token, const std::string& app) {
    const auto source =
        json_of(AppCalls(gateway_).send("GET", token, "/api/apps/" + app + "/draft/source"));
    const std::string origin = "https://127.0.0.1:" + std::to_string(gateway_.artifact_port());
    const auto base = source.value("cdnBase", std::string());
    EXPECT_TRUE(base.starts_with(origin + "/")) << base;
    return base.substr(origin.size());
  }
  std::string studio_origins() const {
    return "frame-ancestors http://127.0.0.1:" + std::to_string(gateway_.browser_port()) +
           " orvia://localhost";
  }
  RunningGateway gateway_;
};

TEST_F(ArtifactOrigin, ServesTheKitAndTheBuiltBridgeOnlyToTheStudiosFrames) {
  fs::create_directories(gateway_.dir() / "browser" / "artifact-bridge");
  std::ofstream(gateway_.dir() / "browser" / "artifact-bridge" / "orvia-bridge.js")
      << "window.orvia = {};";

  const auto kit = get("/_kit/v1/orvia-app-kit.css");
  EXPECT_EQ(kit.status, 200);
  EXPECT_EQ(kit.content_type, "text/css; charset=utf-8");
  EXPECT_NE(kit.body.find("--bw-surface-page"), std::string::npos);
  EXPECT_EQ(kit.policy, studio_origins());

  const auto bridge = get("/artifact-bridge/orvia-bridge.js");
  EXPECT_EQ(bridge.status, 200);
  EXPECT_EQ(bridge.content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(bridge.body, "window.orvia = {};");
  EXPECT_EQ(bridge.policy, studio_origins());

  const auto other = get("/index.html");
  EXPECT_EQ(other.status, 404);
  EXPECT_EQ(other.policy, studio_origins());
}

TEST_F(ArtifactOrigin, ServesEachStoredFileOfAVersionWithItsType) {
  const std::string app = create_app();
  const auto page = get("/apps/" + app + "/v1/index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(page.body, "<h1>Pipeline</h1>");
  EXPECT_EQ(page.policy, studio_origins());

  const auto script = get("/apps/" + app + "/v1/assets/app.js");
  EXPECT_EQ(script.content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(script.body, "orvia.ready;");

  const auto logo = get("/apps/" + app + "/v1/logo.png");
  EXPECT_EQ(logo.content_type, "image/png");
  EXPECT_EQ(logo.body, std::string("\x89PNG\0", 5));
}

TEST_F(ArtifactOrigin, ServesTheDraftOnlyAtItsCurrentRevisionsOwnAddress) {
  const std::string app = create_app();
  const std::string ben = gateway_.sign_in(kMemberOid);
  AppCalls calls(gateway_);
  ASSERT_EQ(calls.write_draft(ben, app, one_page("<h1>Draft one</h1>")), 1);
  const auto first = draft_base(ben, app);
  const auto page = get(first + "index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(page.body, "<h1>Draft one</h1>");
  EXPECT_EQ(page.policy, studio_origins());
  // The revision alone is not the address: someone who knows the app's id cannot read its draft.
  ASSERT_TRUE(first.starts_with("/apps/" + app + "/draft/r1/")) << first;
  for (const auto& guessed : {"/apps/" + app + "/draft/r1/index.html",
                              "/apps/" + app + "/draft/r1/AAAAAAAAAAAAAAAAAAAAAA/index.html"}) {
    EXPECT_EQ(get(guessed).status, 404) << guessed;
  }

  ASSERT_EQ(calls.write_draft(ben, app, one_page("<h1>Draft two</h1>")), 2);
  const auto second = draft_base(ben, app);
  EXPECT_TRUE(second.starts_with("/apps/" + app + "/draft/r2/")) << second;
  EXPECT_EQ(get(first + "index.html").status, 404);
  EXPECT_EQ(get(second + "index.html").body, "<h1>Draft two</h1>");

  ASSERT_EQ(calls.send("POST", ben, "/api/apps/" + app + "/draft/publish")->status, 201);
  EXPECT_EQ(get(second + "index.html").status, 404);
  EXPECT_EQ(get("/apps/" + app + "/v2/index.html").body, "<h1>Draft two</h1>");
  EXPECT_EQ(get("/apps/" + app + "/v1/index.html").body, "<h1>Pipeline</h1>");
}

TEST_F(ArtifactOrigin, RefusesAnythingButAStoredFileOfAStoredVersionOrTheCurrentDraft) {
  const std::string app = create_app();
  const std::string own = "/apps/" + app;
  const std::string ben = gateway_.sign_in(kMemberOid);
  AppCalls calls(gateway_);
  ASSERT_EQ(calls.write_draft(ben, app,
                              {utf8_file("index.html", "<h1>Pipeline draft</h1>"),
                               utf8_file("assets/app.js", "orvia.ready;")}),
            1);
  const auto draft = draft_base(ben, app);
  const auto key = draft.substr(std::string(own + "/draft/r1/").size());
  ASSERT_EQ(get(draft + "index.html").status, 200);
  const std::vector<std::string> targets = {
      own + "/v2/index.html",  // no such version
      own + "/v0/index.html",
      own + "/1/index.html",  // no "v"
      own + "/v1x/index.html",
      own + "/v1/missing.html",
      own + "/v1/",                  // no file
      own + "/v1/../v1/index.html",  // climbing, plain or escaped
      own + "/v1/%2e%2e/v1/index.html",
      own + "/v1/assets/../index.html",
      own + "/v1/./index.html",
      own + "/v1//index.html",
      own + "/v1/assets%5capp.js",  // a backslash
      own + "/v1/index.html%00.png",
      "/apps/not-an-id/v1/index.html",
      "/apps/00000000-0000-4000-8000-000000000000/v1/index.html",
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
  };
  for (const auto& target : targets) {
    const auto answer = get(target);
    EXPECT_TRUE(answer.status == 404 || answer.status == 400) << target << " " << answer.status;
    EXPECT_EQ(answer.body.find("Pipeline"), std::string::npos) << target;
  }
}

TEST_F(ArtifactOrigin, KeepsItsAuthorityPrivateAndAcrossRestarts) {
  const auto files = artifacts::tls_files_in(gateway_.dir());
  for (const auto& file : {files.ca_cert, files.ca_key, files.server_cert, files.server_key}) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 0777, 0600) << file;
  }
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
  EXPECT_EQ(get("/_kit/v1/orvia-app-kit.css").status, 200);
}

TEST_F(ArtifactOrigin, IsRefusedByAClientThatDoesNotTrustItsAuthority) {
  RunningGateway other;
  EXPECT_THROW(https_get(gateway_.artifact_port(), other.dir() / "artifact-ca.crt", "/"),
               boost::system::system_error);
}

}  // namespace
}  // namespace orvia::gateway::testing
