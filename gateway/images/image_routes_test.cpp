/*
 * Exercises the image routes over HTTP against one gateway that the whole suite shares. generate
 * posts a request with the suite's token, and drawn builds on it by fetching the new image and
 * returning its SVG, so tests can compare pictures as strings. SetUpTestSuite has to fill gateway_
 * and token_ before either helper runs.
 */
#include <gtest/gtest.h>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

class ImageRoutes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gateway_ = new RunningGateway();
    token_ = gateway_->sign_in(kMemberOid);
  }
  static void TearDownTestSuite() { delete gateway_; }

  static httplib::Result generate(const json& body, const std::string& app = "agents") {
    auto headers = bearer(token_);
    // An empty app leaves the header out, which is how a test reaches the refusal for a missing
    // app.
    if (!app.empty()) headers.emplace("X-Orvia-App", app);
    return gateway_->client().Post("/api/images", headers, body.dump(), "application/json");
  }
  static std::string drawn(const json& body) {
    const auto created = generate(body);
    // EXPECT rather than ASSERT: the fatal macros return without a value, so they need a void
    // function.
    EXPECT_EQ(created->status, 201) << created->body;
    const auto id = json_of(created)["imageId"].get<std::string>();
    const auto image =
        gateway_->client().Get("/api/images/" + id);  // no token: an <img> sends none
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/svg+xml");
    EXPECT_EQ(image->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    return image->body;
  }

  static inline RunningGateway* gateway_ = nullptr;
  static inline std::string token_;
};

TEST_F(ImageRoutes, TheSameDescriptionDrawsTheSameImageAndNeverItsText) {
  const json lighthouse = {{"preset", "agent-art"},
                           {"description", "<script>a lighthouse</script>"}};
  const auto first = drawn(lighthouse);
  EXPECT_TRUE(first.starts_with("<svg"));
  EXPECT_EQ(first.find("lighthouse"), std::string::npos);
  EXPECT_EQ(first.find("<script"), std::string::npos);
  EXPECT_EQ(drawn(lighthouse), first);
  EXPECT_NE(drawn({{"preset", "agent-art"}, {"description", "a harbour at dusk"}}), first);
  // The preset is the one difference from the first image, which shows that it feeds the hash as
  // well.
  EXPECT_NE(drawn({{"preset", "skill-art"}, {"description", "<script>a lighthouse</script>"}}),
            first);
}

TEST_F(ImageRoutes, RefusesWhatItCannotDraw) {
  EXPECT_EQ(generate({{"preset", "agent-art"}, {"description", "x"}}, "")->status, 400);
  // In turn: no preset, an empty preset, a description of spaces alone, and one a single character
  // over the limit of 2000.
  const json refused[] = {
      {{"description", "x"}},
      {{"preset", ""}, {"description", "x"}},
      {{"preset", "agent-art"}, {"description", "   "}},
      {{"preset", "agent-art"}, {"description", std::string(2001, 'x')}},
  };
  for (const auto& body : refused) EXPECT_EQ(generate(body)->status, 400) << body.dump();
  // Header and body are valid here, leaving the missing token as the reason for the 401.
  auto unsigned_in =
      gateway_->client().Post("/api/images", {{"X-Orvia-App", "agents"}},
                              R"({"preset":"a","description":"b"})", "application/json");
  EXPECT_EQ(unsigned_in->status, 401);
  EXPECT_EQ(gateway_->client().Get("/api/images/not-an-id")->status, 400);
  // Well formed, so it passes is_uuid and fails at the lookup: 404 where the malformed id above
  // gets 400.
  EXPECT_EQ(gateway_->client().Get("/api/images/00000000-0000-4000-8000-000000000000")->status,
            404);
}

}  // namespace
}  // namespace orvia::gateway::testing
