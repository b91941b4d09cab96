#include "bridge/router.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orvia {
namespace {

using shell::Json;

struct Outcome {
  bool ok;
  std::string json;
};

// Program commands that record what ran instead of touching files or sockets.
struct Recorder {
  std::vector<std::string> ran;
  std::optional<std::string> install_error;
  std::optional<shell::Responder> pending_login;

  ProgramCommands commands() {
    return {
        .telemetry_detect =
            [this] {
              ran.push_back("detect");
              return true;
            },
        .telemetry_install = [this](std::string_view token, std::string_view ingest_url)
            -> std::expected<void, std::string> {
          ran.push_back("install " + std::string(token) + " " + std::string(ingest_url));
          if (install_error) return std::unexpected(*install_error);
          return {};
        },
        .telemetry_uninstall = [this]() -> std::expected<void, std::string> {
          ran.push_back("uninstall");
          return {};
        },
        .begin_desktop_login =
            [this](std::string gateway, shell::Responder respond) {
              ran.push_back("login " + gateway);
              pending_login = std::move(respond);
            },
    };
  }
};

struct Router {
  Recorder recorder;
  std::vector<std::string> services_ran;
  std::vector<std::string> permission_checks;
  services::StockServices services{{"window|set_theme", [this](const shell::Call& call) {
                                      services_ran.push_back(call.name);
                                      call.respond.resolve(nullptr);
                                    }}};

  std::optional<Outcome> call(std::string name, Json args) {
    std::optional<Outcome> outcome;
    {
      shell::Call incoming{
          .name = std::move(name),
          .args = std::move(args),
          .channel = std::nullopt,
          .respond = shell::Responder([&](bool ok, std::string json) {
            outcome = {ok, json};
          }),
      };
      const PermissionCheck permitted =
          [this](std::string_view service, std::string_view command,
                 const nlohmann::json&) -> std::expected<void, std::string> {
        permission_checks.push_back(std::string(service) + "." + std::string(command));
        if (service == "http") return std::unexpected("the URL is outside the HTTP scope");
        return {};
      };
      route_call(recorder.commands(), services, permitted, incoming);
    }
    return outcome;
  }
};

TEST(CommandBridge, ProgramCommandsRunWithDecodedArguments) {
  struct Case {
    std::string name;
    Json args;
    std::string ran;
    std::string result;
  };
  const std::vector<Case> cases{
      {"telemetry_detect", Json::object(), "detect", "true"},
      {"telemetry_install",
       {{"token", "tok"}, {"ingestUrl", "https://g/v1/telemetry/client"}},
       "install tok https://g/v1/telemetry/client",
       "null"},
      {"telemetry_install",
       {{"ingestUrl", "u"}, {"token", "t"}, {"extra", 1}},
       "install t u",
       "null"},
      {"telemetry_uninstall", nullptr, "uninstall", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.args.dump());
    Router router;
    const auto outcome = router.call(c.name, c.args);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->ok);
    EXPECT_EQ(outcome->json, c.result);
    EXPECT_EQ(router.recorder.ran, std::vector<std::string>{c.ran});
    EXPECT_TRUE(router.permission_checks.empty());
  }
}

TEST(CommandBridge, BadArgumentsRejectNamingCommandAndKeyBeforeAnythingRuns) {
  struct Case {
    std::string name;
    Json args;
    std::string key;
  };
  const std::vector<Case> cases{
      {"telemetry_install", {{"token", "t"}}, "ingestUrl"},
      {"telemetry_install", {{"token", "t"}, {"ingest_url", "u"}}, "ingestUrl"},
      {"telemetry_install", {{"token", 7}, {"ingestUrl", "u"}}, "token"},
      {"telemetry_install", Json::object(), "token"},
      {"telemetry_install", Json::array({"t", "u"}), "token"},
      {"begin_desktop_login", {{"gatewayBaseUrl", nullptr}}, "gatewayBaseUrl"},
      {"begin_desktop_login", {{"gateway_base_url", "https://g"}}, "gatewayBaseUrl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.args.dump());
    Router router;
    const auto outcome = router.call(c.name, c.args);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->ok);
    const auto message = Json::parse(outcome->json);
    ASSERT_TRUE(message.is_string());
    EXPECT_NE(message.get<std::string>().find("`" + c.name + "`"), std::string::npos) << message;
    EXPECT_NE(message.get<std::string>().find("`" + c.key + "`"), std::string::npos) << message;
    EXPECT_TRUE(router.recorder.ran.empty());
  }
}

TEST(CommandBridge, CommandFailureRejectsWithItsOwnTextAsAJsonString) {
  Router router;
  router.recorder.install_error = "Permission denied (os error 13)";
  const auto outcome = router.call("telemetry_install", {{"token", "t"}, {"ingestUrl", "u"}});
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->ok);
  EXPECT_EQ(outcome->json, R"json("Permission denied (os error 13)")json");
}

TEST(CommandBridge, SignInReturnsAtOnceAndSettlesWhenTheTaskFinishes) {
  Router router;
  std::optional<Outcome> settled;
  shell::Call call{
      .name = "begin_desktop_login",
      .args = {{"gatewayBaseUrl", "http://127.0.0.1:47800"}},
      .channel = std::nullopt,
      .respond = shell::Responder([&](bool ok, std::string json) {
        settled = {ok, json};
      }),
  };
  route_call(
      router.recorder.commands(), router.services,
      [](auto, auto, const auto&) -> std::expected<void, std::string> { return {}; }, call);
  EXPECT_EQ(router.recorder.ran, std::vector<std::string>{"login http://127.0.0.1:47800"});
  EXPECT_FALSE(settled);
  ASSERT_TRUE(router.recorder.pending_login);
  router.recorder.pending_login->resolve("abc/def");
  ASSERT_TRUE(settled);
  EXPECT_TRUE(settled->ok);
  EXPECT_EQ(settled->json, R"("abc/def")");
}

TEST(CommandBridge, UnknownNamesRejectAndRealCommandsStillWork) {
  Router router;
  for (const std::string name : {"telemetry_detect ", "Telemetry_detect", "telemetry-detect", "",
                                 "window|nope", "window|"}) {
    SCOPED_TRACE(name);
    const auto outcome = router.call(name, Json::object());
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->ok);
    EXPECT_EQ(Json::parse(outcome->json), "command " + name + " not found");
  }
  EXPECT_TRUE(router.recorder.ran.empty());
  EXPECT_TRUE(router.services_ran.empty());

  const auto detect = router.call("telemetry_detect", Json::object());
  ASSERT_TRUE(detect);
  EXPECT_TRUE(detect->ok);
}

TEST(CommandBridge, StockServicesRunOnlyOnceThePermissionSetAdmitsThem) {
  Router router;
  const auto refused = router.call("http|fetch", {{"url", "https://elsewhere.example/"}});
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->json, R"("the URL is outside the HTTP scope")");

  const auto themed = router.call("window|set_theme", {{"theme", "dark"}});
  ASSERT_TRUE(themed);
  EXPECT_TRUE(themed->ok);

  EXPECT_EQ(router.permission_checks, (std::vector<std::string>{"http.fetch", "window.set_theme"}));
  EXPECT_EQ(router.services_ran, std::vector<std::string>{"window|set_theme"});
}

}  // namespace
}  // namespace orvia
