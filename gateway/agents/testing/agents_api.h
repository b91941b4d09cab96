/*
 * Lets agent tests drive a live gateway over HTTP as a given person. The suite fixture starts one
 * gateway and signs in two people, each wrapped in a client that holds a bearer token. The
 * client's shorthand calls all go through one send path, which hands back the status, the parsed
 * body and the raw text. Because the gateway lives as long as the suite, what one test stores can
 * be seen by the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "testing/running_gateway.h"

namespace orvia::gateway::agents::testing {

using gateway::testing::kAdminOid;
using gateway::testing::kMemberOid;
using nlohmann::json;

struct Answer {
  // Stays 0 when no response arrived, so a comparison with a real HTTP status fails.
  int status = 0;
  json body;
  std::string text;
};

// JSON requests against a running gateway as one signed-in person.
class AgentsApi {
 public:
  AgentsApi(const gateway::testing::RunningGateway& gateway, std::string token)
      : gateway_(gateway), token_(std::move(token)) {}

  Answer send(const std::string& method, const std::string& path,
              const std::optional<json>& body = std::nullopt) const {
    auto client = gateway_.client();
    auto headers = gateway::testing::bearer(token_);
    const std::string text = body ? body->dump() : std::string();
    httplib::Result result = [&] {
      if (method == "GET") return client.Get(path, headers);
      if (method == "DELETE") return client.Delete(path, headers, text, "application/json");
      if (method == "PUT") return client.Put(path, headers, text, "application/json");
      if (method == "PATCH") return client.Patch(path, headers, text, "application/json");
      return client.Post(path, headers, text, "application/json");
    }();
    EXPECT_TRUE(result) << method << " " << path;
    if (!result) return {};
    // Parsing runs with exceptions off: a body that is not JSON becomes a discarded value, while
    // text still holds what was sent.
    return {result->status, json::parse(result->body, nullptr, false), result->body};
  }
  Answer get(const std::string& path) const { return send("GET", path); }
  Answer post(const std::string& path, const json& body = json::object()) const {
    return send("POST", path, body);
  }

  // The run once it has stopped running, following it with long polls (at most about 20 s).
  json settled_run(const std::string& run_id) const {
    json run;
    // Four polls of up to 5 s each make the 20 s. A run still "running" after the fourth is
    // returned as it is, so callers must check its status.
    for (int attempt = 0; attempt < 4; ++attempt) {
      const auto answer = get("/chat/agent-runs/" + run_id + "?wait=5");
      EXPECT_EQ(answer.status, 200) << answer.text;
      run = answer.body;
      // The HTTP status is tested first because value() throws on a body that is not an object.
      if (answer.status != 200 || run.value("status", "") != "running") break;
    }
    return run;
  }

  // A new agent of this person; fails the test unless it is created.
  json create(json fields) const {
    if (!fields.contains("name")) fields["name"] = "Test agent";
    const auto answer = post("/chat/agents", fields);
    EXPECT_EQ(answer.status, 201) << answer.text;
    return answer.body["agent"];
  }

 private:
  const gateway::testing::RunningGateway& gateway_;
  std::string token_;
};

// One gateway for a whole suite, with the administrator and a member signed in.
class AgentsSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gateway_ = new gateway::testing::RunningGateway({.test_control = true});
    admin_ = new AgentsApi(*gateway_, gateway_->sign_in(kAdminOid));
    member_ = new AgentsApi(*gateway_, gateway_->sign_in(kMemberOid));
  }
  static void TearDownTestSuite() {
    // The clients hold a reference to the gateway, so it goes last.
    delete member_;
    delete admin_;
    delete gateway_;
  }

  static inline gateway::testing::RunningGateway* gateway_ = nullptr;
  static inline AgentsApi* admin_ = nullptr;
  static inline AgentsApi* member_ = nullptr;
};

}  // namespace orvia::gateway::agents::testing
