/*
 * Checks the permission decision from outside, through tables of calls with the expected verdict.
 * The URL cases are derived from the configured gateways, so they follow the profile the tests are
 * built with. Further tests cover the opener, the limits of the granted commands and the exact
 * refusal texts.
 */
#include "permissions.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "settings.hpp"

namespace orvia::permissions {
namespace {

using nlohmann::json;

// One call and its verdict; the arguments are JSON so that missing, mistyped and non-object values
// can be tried too.
struct Case {
  std::string service;
  std::string command;
  json args;
  bool allowed;
};

// The nested braces make an object with one member, because a list of pairs that start with a
// string is read as an object.
json url(const std::string& value) { return {{"url", value}}; }

// "https://host" -> "https://<insert>host"
std::string with_before_host(std::string_view base, std::string_view insert) {
  const auto host = base.find("://") + 3;
  return std::string(base.substr(0, host)) + std::string(insert) + std::string(base.substr(host));
}

void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // The arguments are part of the trace because many cases share a service and command.
    SCOPED_TRACE(c.service + "." + c.command + " " + c.args.dump());
    const auto result = check(c.service, c.command, c.args);
    EXPECT_EQ(result.has_value(), c.allowed);
    // A refusal without a message would leave the page with no reason, so the text must not be
    // empty.
    if (!result) {
      EXPECT_FALSE(result.error().empty());
    }
  }
}

TEST(Permissions, HttpFetchStaysInsideTheGatewayScope) {
  const std::string gateway(config::settings().deployment.gateway_url);
  const std::string development(config::settings().deployment.development_gateway_url);
  // Each refused URL changes one part of an accepted one: scheme, host, port or userinfo. Cutting
  // five characters off the gateway removes "https", which lets the scheme be replaced. Appending
  // "@evil.example" turns the gateway's name into userinfo in front of a different host. An
  // explicit port 443 and an upper-case scheme must still match, so both depend on the parser
  // normalising them.
  expect_cases({
      {"http", "fetch", url(gateway + "/api/me"), true},
      {"http", "fetch", url(gateway), true},
      {"http", "fetch", url(development + "/chat/threads?limit=20"), true},
      {"http", "fetch", url(gateway + ":443/api/me"), true},
      {"http", "fetch", url("HTTPS" + gateway.substr(5) + "/api/me"), true},
      {"http", "fetch", url("https://other.example/api/me"), false},
      {"http", "fetch", url(gateway + ".evil.example/api/me"), false},
      {"http", "fetch", url(gateway + "@evil.example/api/me"), false},
      {"http", "fetch", url(with_before_host(gateway, "user@") + "/api/me"), false},
      {"http", "fetch", url(with_before_host(gateway, "user:secret@") + "/api/me"), false},
      {"http", "fetch", url(with_before_host(gateway, "evil.") + "/api/me"), false},
      {"http", "fetch", url(gateway + ":8443/api/me"), false},
      {"http", "fetch", url("http" + gateway.substr(5) + "/api/me"), false},
      {"http", "fetch", url("ftp" + gateway.substr(5) + "/api/me"), false},
      {"http", "fetch", url(gateway + "/api" + std::string(1, '\0') + "me"), false},
      {"http", "fetch", url("not a url"), false},
      {"http", "fetch", url(""), false},
      {"http", "fetch", json::object(), false},
      {"http", "fetch", json{{"url", 42}}, false},
      {"http", "fetch", json::array(), false},
      {"http", "fetch_cancel", json{{"requestId", "1"}}, true},
      {"http", "fetch_read_body", json{{"requestId", "1"}}, false},
  });
}

TEST(Permissions, OpenerOpensHttpsOnly) {
  expect_cases({
      {"opener", "open_url", url("https://example.com/docs?a=1"), true},
      {"opener", "open_url", url("http://example.com/"), false},
      {"opener", "open_url", url("mailto:someone@example.com"), false},
      {"opener", "open_url", url("javascript:alert(1)"), false},
      {"opener", "open_url", url("file:///etc/passwd"), false},
      {"opener", "open_url", url("https://"), false},
      {"opener", "open_url", json::object(), false},
      {"opener", "open_path", json{{"path", "/etc"}}, false},
      {"opener", "reveal_item_in_dir", json{{"path", "/etc"}}, false},
  });
}

TEST(Permissions, OnlyTheGrantedCommandsPass) {
  // An empty object is enough, as none of the granted commands in this table has an argument rule.
  const json none = json::object();
  // "set_theme" appears under two services and passes for "window" only. The capitalised "Process"
  // and the empty names show that matching is exact, with no folding and no default.
  expect_cases({
      {"process", "restart", none, true},
      {"process", "exit", none, false},
      {"app", "version", none, true},
      {"app", "set_theme", none, false},
      {"app", "shell_version", none, false},
      {"event", "emit_to", none, false},
      {"updater", "check", none, true},
      {"updater", "download_and_install", none, true},
      {"updater", "install", none, false},
      {"window", "set_theme", none, true},
      {"window", "start_dragging", none, true},
      {"window", "internal_toggle_maximize", none, true},
      {"window", "scale_factor", none, false},
      {"window", "close", none, false},
      {"window", "set_size", none, false},
      {"webview", "internal_toggle_devtools", none, false},
      {"webview", "create_webview", none, false},
      {"path", "resolve_directory", none, false},
      {"tray", "new", none, false},
      {"menu", "popup", none, false},
      {"shell", "execute", none, false},
      {"fs", "read_file", none, false},
      {"", "", none, false},
      {"Process", "restart", none, false},
  });
}

TEST(Permissions, RefusalsSayWhy) {
  // The empty braces become a JSON null. That does not matter here, since service and command are
  // judged before the arguments.
  EXPECT_EQ(check("fs", "read_file", {}).error(), "service \"fs\" is not available to the page");
  EXPECT_EQ(check("process", "exit", {}).error(), "\"process.exit\" is not permitted");
  // A well-formed URL gets past the argument check, so the text comes from the scheme rule.
  EXPECT_EQ(check("opener", "open_url", url("http://example.com")).error(),
            "only https:// URLs may be opened");
  EXPECT_EQ(check("http", "fetch", url("https://other.example/")).error(),
            "the URL is outside the HTTP scope");
}

}  // namespace
}  // namespace orvia::permissions
