/*
 * Runs the start-up checks on the fixture table and tests the relations between deployment
 * settings that are stored as separate values.
 */
#include "context.hpp"

#include <gtest/gtest.h>

namespace orvia::embedded {
namespace {

TEST(Context, MaterialisesTheFixtureTable) {
  const auto context = materialise();
  ASSERT_TRUE(context.has_value()) << context.error();
  EXPECT_EQ(context->settings, &config::settings());
  // These counts belong to the fixture: 16 paths on 15 blobs, as two files are identical. Adding a
  // fixture file means changing them.
  EXPECT_EQ(context->asset_count, 16u);
  EXPECT_EQ(context->blob_count, 15u);
  EXPECT_FALSE(context->content_security_policy.empty());
}

TEST(Context, DerivedSettingsFollowTheGatewayBaseUrls) {
  const auto& settings = config::settings();
  const auto gateways = settings.allowed_gateways();
  const auto ingest = settings.allowed_ingest_endpoints();
  // Gateways and endpoints are paired by index, so swapping the order in just one of them fails
  // here.
  for (std::size_t i = 0; i < gateways.size(); ++i) {
    EXPECT_EQ(ingest[i], std::string(gateways[i]) + "/v1/telemetry/client");
  }
  const auto& deployment = settings.deployment;
  EXPECT_EQ(deployment.app_origin,
            std::string(deployment.app_scheme) + "://" + std::string(deployment.app_host));
  EXPECT_TRUE(deployment.update_feed_url.starts_with(deployment.cdn_origin));
  EXPECT_TRUE(deployment.update_feed_url.ends_with("/orvia-studio-desktop/latest.json"));
}

}  // namespace
}  // namespace orvia::embedded
