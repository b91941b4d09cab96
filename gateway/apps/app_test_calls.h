#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {

inline constexpr const char* kChiaraOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c03";
inline constexpr const char* kDevOid = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c04";
// Seeded: Ben's shared notes, which Ada edits and Chiara views; Ada's platform app for everyone.
inline constexpr const char* kBenSharedApp = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a12";
inline constexpr const char* kPlatformApp = "9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a01";
inline constexpr const char* kNoSuchApp = "00000000-0000-4000-8000-000000000000";

// The apps tests' calls over real HTTP, each made with the caller's session token.
class AppCalls {
 public:
  explicit AppCalls(const RunningGateway& gateway) : gateway_(gateway) {}

  httplib::Result send(const std::string& method, const std::string& token, const std::string& path,
                       const nlohmann::json& body = nullptr) const {
    auto client = gateway_.client();
    const auto headers = bearer(token);
    const std::string text = body.is_null() ? "{}" : body.dump();
    if (method == "GET") return client.Get(path, headers);
    if (method == "POST") return client.Post(path, headers, text, "application/json");
    if (method == "PATCH") return client.Patch(path, headers, text, "application/json");
    return client.Delete(path, headers, text, "application/json");
  }
  httplib::Result tool(const std::string& token, const std::string& name,
                       const nlohmann::json& args) const {
    return send("POST", token, "/api/tools/" + name, {{"arguments", args}});
  }
  // A new private app of the token's owner; answers its id.
  std::string create(const std::string& token, const nlohmann::json& files) const {
    auto answer = send("POST", token, "/api/apps", {{"name", "Made here"}, {"files", files}});
    EXPECT_EQ(answer->status, 201) << answer->body;
    return json_of(answer)["appId"].get<std::string>();
  }
  // Replaces the draft's files through the publishing tool; answers the draft's revision.
  std::int64_t write_draft(const std::string& token, const std::string& app,
                           const nlohmann::json& files) const {
    auto answer = tool(token, "apps_publish_artifact", {{"app_id", app}, {"files", files}});
    EXPECT_EQ(answer->status, 200) << answer->body;
    return json_of(answer)["result"]["draftRevision"].get<std::int64_t>();
  }
  nlohmann::json detail(const std::string& token, const std::string& app) const {
    auto answer = send("GET", token, "/api/apps/" + app);
    EXPECT_EQ(answer->status, 200) << answer->body;
    return json_of(answer);
  }

 private:
  const RunningGateway& gateway_;
};

// A fresh gateway with the seeded people signed in: Ben owns the shared notes, Ada edits them,
// Chiara views them and Dev has no role on them.
class AppRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ben_ = gateway_.sign_in(kMemberOid);
    ada_ = gateway_.sign_in(kAdminOid);
    chiara_ = gateway_.sign_in(kChiaraOid);
    dev_ = gateway_.sign_in(kDevOid);
  }
  std::string artifact_origin() const {
    return "https://127.0.0.1:" + std::to_string(gateway_.artifact_port());
  }

  RunningGateway gateway_;
  AppCalls calls_{gateway_};
  std::string ben_, ada_, chiara_, dev_;
};

inline nlohmann::json utf8_file(const std::string& path, const std::string& content) {
  return {{"path", path}, {"encoding", "utf8"}, {"content", content}};
}

inline nlohmann::json one_page(const std::string& html) {
  return nlohmann::json::array({utf8_file("index.html", html)});
}

}  // namespace orvia::gateway::testing
