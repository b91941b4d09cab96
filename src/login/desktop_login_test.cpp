/*
 * Drives complete sign-ins on a real runtime and loopback port, replacing only the browser.
 * FakeBrowser parses the login URL it is given and sends the callback request from another thread,
 * while the sign_in helper turns the completion callback into a future the tests can wait on with
 * a limit. Together they cover callback results, two sign-ins at once, refusals before the wait,
 * and shutdown during it.
 */
#include "login/desktop_login.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "login/loopback_test_client.hpp"
#include "login/percent_decode.hpp"

namespace orvia::login {
namespace {

using namespace std::chrono_literals;
using LoginOutcome = std::expected<std::string, std::string>;

const std::vector<std::string> kAllowed = {"https://gateway.orvia.example",
                                           "https://dev-gateway.orvia.example"};

struct Redirect {
  std::uint16_t port;
  std::string path;
};

// Accepts only the exact URL shape for the first allowed gateway, with a percent-encoded redirect
// URI and a nonce of 32 lowercase hex digits. The redirect is then decoded and matched again to
// get its port and path; a mismatch gives nullopt, which FakeBrowser reports as an error.
std::optional<Redirect> parse_login_url(const std::string& url) {
  static const std::regex kLoginUrl(
      R"(https://gateway\.orvia\.example/auth/login\?redirect_uri=(http%3A%2F%2F127\.0\.0\.1%3A\d+%2Fcallback%2F[0-9a-f]{32}))");
  std::smatch match;
  if (!std::regex_match(url, match, kLoginUrl)) {
    return std::nullopt;
  }
  static const std::regex kRedirect(R"(http://127\.0\.0\.1:(\d+)(/callback/[0-9a-f]{32}))");
  const std::string redirect = percent_decode(match[1].str());
  std::smatch parts;
  if (!std::regex_match(redirect, parts, kRedirect)) {
    return std::nullopt;
  }
  return Redirect{static_cast<std::uint16_t>(std::stoi(parts[1].str())), parts[2].str()};
}

// Stands in for the system browser: records each login URL and, unless `query_for` answers
// nullopt, comes back to the redirect URI with that query, from a thread of its own.
class FakeBrowser {
 public:
  using QueryFor = std::function<std::optional<std::string>(const Redirect&)>;
  explicit FakeBrowser(QueryFor query_for) : query_for_(std::move(query_for)) {}

  // The returned function keeps a pointer to this object, so the FakeBrowser must outlive its use.
  BrowserOpener opener() {
    return [this](const std::string& url) -> std::expected<void, std::string> {
      // Sign-ins running at the same time may call the opener together, and the test thread reads
      // the URLs through the same lock.
      std::lock_guard lock(mutex_);
      urls_.push_back(url);
      const auto redirect = parse_login_url(url);
      if (!redirect) {
        return std::unexpected("unexpected login URL " + url);
      }
      if (const auto query = query_for_(*redirect)) {
        // The visit needs its own thread: the listener starts serving only after the opener
        // returns, so a request made inline could not be answered.
        visits_.push_back(std::async(std::launch::async, [redirect = *redirect, query = *query] {
          testing::exchange(redirect.port,
                            {"GET " + redirect.path + query + " HTTP/1.1\r\nHost: x\r\n\r\n"});
        }));
      }
      return {};
    };
  }

  std::vector<std::string> urls() {
    std::lock_guard lock(mutex_);
    return urls_;
  }

 private:
  QueryFor query_for_;
  std::mutex mutex_;
  std::vector<std::string> urls_;
  // Declared last and so destroyed first; a future from std::async blocks in its destructor until
  // its thread is done, so visits end before the other members go.
  std::vector<std::future<void>> visits_;
};

std::future<LoginOutcome> sign_in(runtime::Runtime& runtime, const std::string& gateway,
                                  BrowserOpener opener,
                                  std::chrono::milliseconds overall_timeout = 60s) {
  // Shared because std::function needs a copyable target and a promise can only be moved.
  auto promise = std::make_shared<std::promise<LoginOutcome>>();
  auto outcome = promise->get_future();
  begin_desktop_login(
      runtime, gateway, kAllowed, std::move(opener),
      [promise](LoginOutcome result) { promise->set_value(std::move(result)); }, overall_timeout);
  return outcome;
}

TEST(DesktopLogin, CallbackOutcomeBecomesTheCommandResult) {
  struct Case {
    std::optional<std::string> query;  // nullopt: the browser never comes back
    LoginOutcome outcome;
  };
  // The code is percent-decoded but the error text is not, and a bare "code" without a value
  // counts as missing. The nullopt row ends through the 500 ms limit passed below.
  const Case cases[] = {
      {"?code=one-time%2Fcode", "one-time/code"},
      {"?error=access%20denied", std::unexpected("login was denied: access%20denied")},
      {"?code", std::unexpected("login callback was missing the auth code")},
      {std::nullopt, std::unexpected("login timed out")},
  };
  runtime::Runtime runtime;
  for (const auto& [query, expected] : cases) {
    FakeBrowser browser([&](const Redirect&) { return query; });
    // The gateway's trailing slash must not be doubled in the login URL, as parse_login_url
    // accepts a single slash before "auth".
    auto outcome = sign_in(runtime, "https://gateway.orvia.example/", browser.opener(), 500ms);
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready) << query.value_or("(none)");
    EXPECT_EQ(outcome.get(), expected) << query.value_or("(none)");
    EXPECT_THAT(browser.urls(), ::testing::SizeIs(1));
  }
}

TEST(DesktopLogin, ConcurrentSignInsAreIndependent) {
  runtime::Runtime runtime;
  // Each browser visit returns its own nonce as the code, so crossed wires would show.
  FakeBrowser browser([](const Redirect& redirect) -> std::optional<std::string> {
    return "?code=" + redirect.path.substr(std::string_view("/callback/").size());
  });
  auto first = sign_in(runtime, "https://gateway.orvia.example", browser.opener());
  auto second = sign_in(runtime, "https://gateway.orvia.example", browser.opener());
  ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
  const LoginOutcome codes[] = {first.get(), second.get()};

  // The URLs are listed in the order the opener ran, which need not be the order of first and
  // second; hence the unordered comparison of the codes.
  const auto urls = browser.urls();
  ASSERT_THAT(urls, ::testing::SizeIs(2));
  const auto a = parse_login_url(urls[0]);
  const auto b = parse_login_url(urls[1]);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->port, b->port);
  EXPECT_NE(a->path, b->path);
  // The prefix "/callback/" is 10 characters long, so this leaves the nonce.
  const std::string nonces[] = {a->path.substr(10), b->path.substr(10)};
  ASSERT_TRUE(codes[0] && codes[1]);
  EXPECT_THAT((std::vector{*codes[0], *codes[1]}),
              ::testing::UnorderedElementsAre(nonces[0], nonces[1]));
}

TEST(DesktopLogin, RefusedGatewayOrBrowserNeverStartsListening) {
  runtime::Runtime runtime;
  FakeBrowser browser([](const Redirect&) -> std::optional<std::string> { return "?code=x"; });
  auto refused = sign_in(runtime, "https://evil.example", browser.opener());
  ASSERT_EQ(refused.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(refused.get(),
            LoginOutcome(std::unexpected(
                R"(gateway_base_url "https://evil.example" is not an allowed Orvia gateway)")));
  EXPECT_THAT(browser.urls(), ::testing::IsEmpty());

  auto no_browser = sign_in(runtime, "https://gateway.orvia.example",
                            [](const std::string&) -> std::expected<void, std::string> {
                              return std::unexpected("no display");
                            });
  ASSERT_EQ(no_browser.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(no_browser.get(),
            LoginOutcome(std::unexpected("failed to open the system browser: no display")));
}

// The opener reports success but no callback follows, so the sign-in is still pending when the
// runtime is destroyed. Destruction must cut that wait short.
TEST(DesktopLogin, RuntimeShutdownDoesNotWaitForTheBrowser) {
  auto runtime = std::make_unique<runtime::Runtime>();
  std::promise<void> opened;
  bool completed = false;
  begin_desktop_login(
      *runtime, "https://gateway.orvia.example", kAllowed,
      [&](const std::string&) -> std::expected<void, std::string> {
        opened.set_value();
        return {};
      },
      [&](LoginOutcome) { completed = true; });
  ASSERT_EQ(opened.get_future().wait_for(10s), std::future_status::ready);
  // Gives the sign-in time to get from the opener into its wait for the callback.
  std::this_thread::sleep_for(100ms);

  const auto started = std::chrono::steady_clock::now();
  runtime.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  // A sign-in cut off by shutdown must not call its completion.
  EXPECT_FALSE(completed);
}

}  // namespace
}  // namespace orvia::login
