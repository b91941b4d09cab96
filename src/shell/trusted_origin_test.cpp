#include "shell/trusted_origin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orvia::shell {
namespace {

const TrustedOrigin kTrusted{.origin = "https://127.0.0.1:47803", .authority_file = ""};
constexpr const char* kEntry = "https://127.0.0.1:47803/apps/0b5e/v3/index.html";

std::string fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(ORVIA_TLS_TESTDATA) / name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ChainCase {
  std::string what;
  std::string uri;
  std::vector<std::string> chain;  // fixture names, leaf first
  std::string authority;           // fixture name
  std::string error;               // empty: trusted
};

TEST(TrustedOrigin, TrustsOnlyTheAuthoritysCertificateForTheHostOnTheExactOrigin) {
  const std::vector<ChainCase> cases{
      {"the authority's certificate on the origin", kEntry, {"origin.crt"}, "authority.crt", ""},
      {"the same with its authority sent along",
       kEntry,
       {"origin.crt", "authority.crt"},
       "authority.crt",
       ""},
      {"a certificate from another authority",
       kEntry,
       {"other-authority-origin.crt"},
       "authority.crt",
       "does not verify"},
      {"another authority's certificate with ours sent along",
       kEntry,
       {"other-authority-origin.crt", "authority.crt"},
       "authority.crt",
       "does not verify"},
      {"the right certificate checked against another authority",
       kEntry,
       {"origin.crt"},
       "other-authority.crt",
       "does not verify"},
      {"the authority's certificate for another host",
       kEntry,
       {"other-host.crt"},
       "authority.crt",
       "does not verify"},
      {"the authority itself presented as the server",
       kEntry,
       {"authority.crt"},
       "authority.crt",
       "does not verify"},
      {"another host",
       "https://localhost:47803/apps/0b5e/v3/index.html",
       {"origin.crt"},
       "authority.crt",
       "not on the trusted origin"},
      {"another port",
       "https://127.0.0.1:47804/apps/0b5e/v3/index.html",
       {"origin.crt"},
       "authority.crt",
       "not on the trusted origin"},
      {"plain http",
       "http://127.0.0.1:47803/",
       {"origin.crt"},
       "authority.crt",
       "not on the trusted origin"},
      {"the origin as user name of another host",
       "https://127.0.0.1:47803@apps.example/",
       {"origin.crt"},
       "authority.crt",
       "not on the trusted origin"},
      {"no certificate", kEntry, {}, "authority.crt", "no certificate"},
      {"an authority file without a certificate",
       kEntry,
       {"origin.crt"},
       "README.md",
       "holds no certificate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> chain;
    for (const std::string& name : c.chain) chain.push_back(fixture(name));
    ASSERT_TRUE(std::ranges::none_of(chain, &std::string::empty));
    const auto checked = check_presented_chain(kTrusted, c.uri, chain, fixture(c.authority));
    if (c.error.empty()) {
      EXPECT_TRUE(checked.has_value()) << checked.error();
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_TRUE(checked.error().contains(c.error)) << checked.error();
    }
  }
}

TEST(TrustedOrigin, FindsTheAuthorityFileTheWayTheGatewayFindsItsDatabase) {
  using Env = std::map<std::string, std::string>;
  const std::vector<std::pair<Env, std::optional<std::string>>> cases{
      {{{"ORVIA_HOSTED_APPS_AUTHORITY", "/tmp/gw/artifact-ca.crt"}, {"XDG_DATA_HOME", "/x"}},
       "/tmp/gw/artifact-ca.crt"},
      {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/home/a"}}, "/x/orvia-gateway/artifact-ca.crt"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/a"}},
       "/home/a/.local/share/orvia-gateway/artifact-ca.crt"},
      {{{"HOME", "/home/a"}}, "/home/a/.local/share/orvia-gateway/artifact-ca.crt"},
      {{}, std::nullopt},
  };
  for (const auto& [env, expected] : cases) {
    const auto lookup = [&env](const char* name) -> const char* {
      const auto found = env.find(name);
      return found == env.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(authority_file_path("orvia-gateway/artifact-ca.crt", lookup), expected);
  }
}

}  // namespace
}  // namespace orvia::shell
