#include <gtest/gtest.h>

#include "apps/app_test_calls.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

TEST(AppControlRoutes, ABrokenReportReachesEveryonesDetailAsPlainText) {
  RunningGateway gateway({.test_control = true});
  AppCalls calls(gateway);
  auto http = gateway.client();
  const auto ben = gateway.sign_in(kMemberOid);
  const auto chiara = gateway.sign_in(kChiaraOid);
  const std::string broken = std::string("/__test/apps/") + kBenSharedApp + "/broken";
  EXPECT_EQ(calls.detail(chiara, kBenSharedApp)["app"]["broken_for_everyone"], false);

  // Author-controlled text is kept as it came, markup included.
  const json report = {{"since", "2026-12-20T09:00:00.000Z"},
                       {"file", "assets/<b>app</b>.js"},
                       {"line", 42},
                       {"message", "<img src=x onerror=alert(1)> is not defined"}};
  ASSERT_EQ(http.Post(broken, report.dump(), "application/json")->status, 200);
  for (const auto& token : {ben, chiara}) {
    const auto app = calls.detail(token, kBenSharedApp)["app"];
    EXPECT_EQ(app["broken_for_everyone"], true);
    EXPECT_EQ(app["broken_since"], report["since"]);
    EXPECT_EQ(app["broken_file"], report["file"]);
    EXPECT_EQ(app["broken_line"], 42);
    EXPECT_EQ(app["broken_message"], report["message"]);
  }
  // A report may know less; what it does not know is left out.
  ASSERT_EQ(http.Post(broken, R"({"message":"boom"})", "application/json")->status, 200);
  const auto partial = calls.detail(chiara, kBenSharedApp)["app"];
  EXPECT_EQ(partial["broken_message"], "boom");
  EXPECT_FALSE(partial.contains("broken_file"));
  EXPECT_FALSE(partial.contains("broken_line"));

  ASSERT_EQ(http.Delete(broken)->status, 200);
  const auto cleared = calls.detail(chiara, kBenSharedApp)["app"];
  EXPECT_EQ(cleared["broken_for_everyone"], false);
  EXPECT_FALSE(cleared.contains("broken_message"));

  for (const auto* refused : {R"({"line":"12"})", R"({"line":0})", R"({"since":5})", "[]"}) {
    EXPECT_EQ(http.Post(broken, refused, "application/json")->status, 400) << refused;
  }
  EXPECT_EQ(
      http.Post(std::string("/__test/apps/") + kNoSuchApp + "/broken", "{}", "application/json")
          ->status,
      404);
}

TEST(AppControlRoutes, AbsentWithoutTheFlag) {
  RunningGateway gateway;
  EXPECT_EQ(
      gateway.client()
          .Post(std::string("/__test/apps/") + kBenSharedApp + "/broken", "{}", "application/json")
          ->status,
      404);
}

}  // namespace
}  // namespace orvia::gateway::testing
