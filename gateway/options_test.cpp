/*
 * Checks parse_options for its defaults, its choice of database path and the values it refuses.
 * The tests pass a made-up environment instead of the process's own, so the result doesn't depend
 * on the machine they run on.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <map>

namespace orvia::gateway {
namespace {

// Stands in for getenv, with nullptr for an unset name. The lambda owns the map, so the returned
// pointers stay valid as long as the lambda does.
auto environment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> const char* {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : found->second.c_str();
  };
}

TEST(Options, DefaultsMatchTheLocalSettings) {
  auto options = parse_options({}, environment({{"HOME", "/home/u"}}));
  ASSERT_TRUE(options) << options.error();
  const auto& c = options->config;
  EXPECT_EQ(c.host, "127.0.0.1");
  EXPECT_EQ(c.port, 47800);
  EXPECT_EQ(c.browser_port, 47801);
  EXPECT_EQ(c.cdn_port, 47802);
  EXPECT_EQ(c.token_ttl_seconds, 3600);
  EXPECT_FALSE(c.test_control);
  EXPECT_EQ(c.db_path, "/home/u/.local/share/orvia-gateway/gateway.db");
  EXPECT_EQ(c.browser_dir, "dist-browser");
}

TEST(Options, DatabaseFollowsXdgDataHome) {
  // Both variables are set, to show that XDG_DATA_HOME takes precedence over HOME.
  auto options = parse_options({}, environment({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}));
  ASSERT_TRUE(options);
  EXPECT_EQ(options->config.db_path, "/data/orvia-gateway/gateway.db");
}

TEST(Options, ParsesFlagsAndRefusesBadValues) {
  // The empty environment is enough because --db is given, so no default path is looked for.
  auto options =
      parse_options({"--port", "0", "--browser-port", "9001", "--cdn-port", "9002", "--db", "x.db",
                     "--token-ttl", "5", "--test-control", "--host", "::1", "--browser-dir", "web",
                     "--cdn-dir", "cdn", "--connect-origin", "https://gateway.example/"},
                    environment({}));
  ASSERT_TRUE(options) << options.error();
  const auto& c = options->config;
  EXPECT_EQ(c.port, 0);
  EXPECT_EQ(c.browser_port, 9001);
  EXPECT_EQ(c.cdn_port, 9002);
  EXPECT_EQ(c.db_path, "x.db");
  EXPECT_EQ(c.token_ttl_seconds, 5);
  EXPECT_TRUE(c.test_control);
  EXPECT_EQ(c.host, "::1");
  EXPECT_EQ(c.cdn_dir, "cdn");
  EXPECT_EQ(c.connect_origin, "https://gateway.example");

  // HOME is set for these, so a failure comes from the arguments and not from the database path.
  // 65536 is one past the highest port and 0 one below the shortest lifetime.
  const std::vector<std::vector<std::string_view>> refused = {
      {"--port", "65536"}, {"--port", "80x"}, {"--token-ttl", "0"},
      {"--port"},          {"--bogus", "1"},  {"--connect-origin", "gateway.example"}};
  for (const auto& args : refused) {
    EXPECT_FALSE(parse_options(args, environment({{"HOME", "/h"}}))) << args.front();
  }
  EXPECT_FALSE(parse_options({}, environment({})));  // no HOME, no XDG_DATA_HOME, no --db
}

}  // namespace
}  // namespace orvia::gateway
