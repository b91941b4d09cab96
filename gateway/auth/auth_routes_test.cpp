/*
 * Drives the sign-in routes over HTTP, with a freshly started gateway in each test. The tests
 * follow the client's path: login page, posted form, code taken from the Location header,
 * exchange, and then the token on an API route. Expiry is reached by moving the gateway's clock
 * with advance, not by waiting.
 */
#include <gtest/gtest.h>

#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;

// Fits the callback rule: a port and exactly 32 lowercase hex digits. The tests only read this
// address back from Location, so nothing has to listen on it.
constexpr const char* kCallback = "http://127.0.0.1:5123/callback/0123456789abcdef0123456789abcdef";

// Encoding keeps any `&`, `?` or `#` of the return address inside the one redirect_uri parameter.
std::string login_path(const std::string& redirect) {
  return "/auth/login?redirect_uri=" + httplib::detail::encode_query_param(redirect);
}

TEST(AuthRoutes, SignInRoundTripIssuesATokenForTheChosenPerson) {
  RunningGateway gateway;
  auto http = gateway.client();
  auto page = http.Get(login_path(kCallback));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Ada Lindqvist"), std::string::npos);
  EXPECT_NE(page->body.find(">Deny<"), std::string::npos);
  EXPECT_EQ(page->body.find("Frank Moreau"), std::string::npos);  // departed people cannot sign in

  auto chosen =
      http.Post("/auth/login", httplib::Params{{"redirect_uri", kCallback}, {"oid", kMemberOid}});
  ASSERT_TRUE(chosen);
  // The rest of the test needs the Location header, so a wrong status ends it here.
  ASSERT_EQ(chosen->status, 303);
  const auto location = chosen->get_header_value("Location");
  EXPECT_TRUE(location.starts_with(std::string(kCallback) + "?code=")) << location;

  auto exchanged = http.Post("/auth/exchange", json{{"code", query_param(location, "code")}}.dump(),
                             "application/json");
  ASSERT_TRUE(exchanged);
  ASSERT_EQ(exchanged->status, 200);
  const auto token = json_of(exchanged)["token"].get<std::string>();
  // Using the token on a real route shows that it is accepted and names the person chosen in the
  // form.
  auto me = http.Get("/api/me", bearer(token));
  EXPECT_EQ(json_of(me)["oid"], kMemberOid);
}

TEST(AuthRoutes, RefusesRedirectsOutsideTheLoopbackRuleOnPageAndForm) {
  RunningGateway gateway;
  auto http = gateway.client();
  // Each entry breaks the rule in its own way: host, path, leading zero in the port, non-hex
  // characters, and no address at all. The fourth has the right length of 32 (four times
  // "not-hex-"), so only its characters can get it refused.
  const std::string refused[] = {
      "http://evil.example/callback/0123456789abcdef0123456789abcdef",
      "http://127.0.0.1:5123/other/0123456789abcdef0123456789abcdef",
      "http://127.0.0.1:05123/callback/0123456789abcdef0123456789abcdef",
      "http://127.0.0.1:5123/callback/not-hex-not-hex-not-hex-not-hex-",
      "",
  };
  for (const auto& uri : refused) {
    auto page = http.Get(login_path(uri));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 400) << uri;
    // Every message of check_redirect_uri starts with redirect_uri, so finding it shows which
    // check refused the request.
    EXPECT_NE(page->body.find("redirect_uri"), std::string::npos) << uri;
    auto form =
        http.Post("/auth/login", httplib::Params{{"redirect_uri", uri}, {"oid", kMemberOid}});
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 400) << uri;
    // A refusal must not send the browser anywhere, not even with an error parameter.
    EXPECT_FALSE(form->has_header("Location")) << uri;
  }
  // A page of the browser build is a valid return address.
  const std::string browser_page =
      "http://127.0.0.1:" + std::to_string(gateway.browser_port()) + "/home?code=stale&tab=1";
  // The address already carries code=stale. The old code is dropped and tab=1 kept, so the query
  // becomes tab=1&code= followed by the new code.
  auto ok = http.Post("/auth/login",
                      httplib::Params{{"redirect_uri", browser_page}, {"oid", kMemberOid}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 303);
  const auto location = ok->get_header_value("Location");
  EXPECT_EQ(query_param(location, "tab"), "1");
  EXPECT_NE(query_param(location, "code"), "stale");
}

TEST(AuthRoutes, DenyReturnsAccessDeniedWithoutACode) {
  RunningGateway gateway;
  // No oid is sent: the deny branch answers before one is read.
  auto denied = gateway.client().Post("/auth/login",
                                      httplib::Params{{"redirect_uri", kCallback}, {"deny", "1"}});
  ASSERT_TRUE(denied);
  EXPECT_EQ(denied->status, 303);
  EXPECT_EQ(denied->get_header_value("Location"), std::string(kCallback) + "?error=access_denied");
}

TEST(AuthRoutes, SignInPageEscapesWhatItShows) {
  RunningGateway gateway({.test_control = true});
  auto http = gateway.client();
  // Seeds a person whose display name is markup, which the page then has to list.
  http.Post("/__test/seed", json{{"people", {{{"displayName", "<script>x</script>"}}}}}.dump(),
            "application/json");
  // The quote and angle brackets are printable ASCII, so the redirect rule lets them through and
  // only the page's escaping keeps them from closing an attribute.
  const std::string redirect =
      "http://127.0.0.1:" + std::to_string(gateway.browser_port()) + "/?a=\"><b>";
  auto page = http.Get(login_path(redirect));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_EQ(page->body.find("<script>x"), std::string::npos);
  // Finding the escaped form shows that the name is on the page; the check above would also pass
  // if it were missing.
  EXPECT_NE(page->body.find("&lt;script&gt;x"), std::string::npos);
  EXPECT_EQ(page->body.find("\"><b>"), std::string::npos);
}

TEST(AuthRoutes, CodesAreSingleUseAndShortLived) {
  RunningGateway gateway;
  auto http = gateway.client();
  // Every call signs in again and returns a new code, so the cases below do not share one.
  const auto code_for = [&] {
    auto chosen =
        http.Post("/auth/login", httplib::Params{{"redirect_uri", kCallback}, {"oid", kMemberOid}});
    return query_param(chosen->get_header_value("Location"), "code");
  };
  const auto exchange = [&](const std::string& code) {
    return http.Post("/auth/exchange", json{{"code", code}}.dump(), "application/json")->status;
  };
  const auto code = code_for();
  EXPECT_EQ(exchange(code), 200);
  EXPECT_EQ(exchange(code), 400);  // replay

  const auto late = code_for();
  // One second past the 60-second lifetime, with the code never used, so only its age can explain
  // the refusal.
  gateway.advance(std::chrono::seconds(61));
  EXPECT_EQ(exchange(late), 400);

  // Three ways to fail without a real code: one that matches no row, a body lacking the member,
  // and JSON cut off in the middle.
  EXPECT_EQ(exchange("made-up"), 400);
  EXPECT_EQ(http.Post("/auth/exchange", "{}", "application/json")->status, 400);
  EXPECT_EQ(http.Post("/auth/exchange", "{\"code\":", "application/json")->status, 400);
}

TEST(AuthRoutes, ExpiredTamperedOrMissingTokensAre401) {
  RunningGateway gateway({.token_ttl_seconds = 120});
  auto http = gateway.client();
  const auto token = gateway.sign_in(kMemberOid);
  ASSERT_EQ(http.Get("/api/me", bearer(token))->status, 200);

  auto tampered = token;
  // Changes the fifth character of the payload part. Choosing between A and B guarantees a real
  // change, and the signature covers the encoded text, so any change breaks it.
  tampered[token.find('.') + 5] = tampered[token.find('.') + 5] == 'A' ? 'B' : 'A';
  // In order: altered payload, signature part cut off, a valid token under the wrong scheme, and
  // no header at all.
  const httplib::Headers bad_headers[] = {
      bearer(tampered),
      bearer(token.substr(0, token.rfind('.'))),
      {{"Authorization", "Basic " + token}},
      {},
  };
  for (const auto& headers : bad_headers) {
    auto answer = http.Get("/api/me", headers);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401);
    EXPECT_EQ(json_of(answer)["error"], "unauthorized");
  }
  // A bad token is refused even on routes that need none.
  EXPECT_EQ(http.Get("/api/network", bearer(tampered))->status, 401);

  // The same token was accepted at the start of the test, so passing its 120-second lifetime is
  // the only difference.
  gateway.advance(std::chrono::seconds(121));
  EXPECT_EQ(http.Get("/api/me", bearer(token))->status, 401);
}

}  // namespace
}  // namespace orvia::gateway::testing
