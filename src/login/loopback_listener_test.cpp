/*
 * Drives the real listener over TCP: start_listener binds a port and runs the wait on its own
 * thread, while exchange plays the browser on the test thread. Each test then compares the bytes
 * the client saw with the outcome held in the future. Replies are checked in full, headers
 * included. The log tests attach a sink to the shared login logger to capture what a wait reports.
 */
#include "login/loopback_listener.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "login/login_log.hpp"
#include "login/loopback_test_client.hpp"

namespace orvia::login {
namespace {

using namespace std::chrono_literals;
using testing::Exchange;
using testing::exchange;

constexpr std::string_view kNonce = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const std::string kPath = "/callback/" + std::string(kNonce);

// The expected replies are written out rather than built from the page constants, so changing a
// page means updating both its text and its Content-Length here.
const std::string kNotFoundReply =
    "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 110\r\n"
    "Connection: close\r\n\r\n"
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Not Found</title></head><body>"
    "Not found.</body></html>";
const std::string kCompleteReply =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 176\r\n"
    "Connection: close\r\n\r\n"
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Orvia Studio</title></head><body>"
    "Login complete &mdash; you can close this tab and return to Orvia Studio.</body></html>";
const std::string kFailedReply =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 167\r\n"
    "Connection: close\r\n\r\n"
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Orvia Studio</title></head><body>"
    "Login failed. You can close this tab and return to Orvia Studio.</body></html>";

using ListenerOutcome = std::expected<std::string, LoginError>;

// The future comes from std::async, so its destructor blocks until the listener returns. A test
// that stops early therefore still waits for a callback or for the overall timeout.
struct RunningListener {
  std::uint16_t port;
  std::future<ListenerOutcome> outcome;
};

RunningListener start_listener(std::chrono::milliseconds overall_timeout = 60s) {
  auto listener = bind_loopback_listener();
  if (!listener) {
    throw std::runtime_error(listener.error());
  }
  // The port has to be read before the socket is moved into the thread. The socket is already
  // listening by then, so a client may connect before the thread reaches its first accept.
  const auto port = listener_port(*listener);
  if (!port) {
    throw std::runtime_error(port.error());
  }
  return {*port, std::async(std::launch::async, [listener = std::move(*listener),
                                                 overall_timeout]() mutable {
            return run_loopback_listener(std::move(listener), overall_timeout, kPath);
          })};
}

std::string request(std::string_view target) {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
}

TEST(LoopbackListener, StrayAndHostileConnectionsDoNotEndTheWait) {
  struct Case {
    std::string name;
    std::vector<std::string> chunks;
    std::string reply;  // empty: closed without a reply
    bool hang_up = false;
  };
  std::string upper_nonce(kNonce);
  // Changes the hex letters and leaves the digits, so the path differs from the real one in case
  // alone.
  std::ranges::transform(upper_nonce, upper_nonce.begin(), ::toupper);
  // The handshake has an explicit length of 12 because it contains NUL bytes, which would
  // otherwise end the literal early; its 0xFC byte makes it invalid UTF-8. The 9000 bytes exceed
  // the request line limit of 8192. In the hang-up case the path is right, but the line never
  // ends, so it must not count as a callback.
  const Case cases[] = {
      {"favicon", {request("/favicon.ico")}, kNotFoundReply},
      {"wrong path", {request("/callback?code=x")}, kNotFoundReply},
      {"upper-case nonce", {request("/callback/" + upper_nonce + "?code=x")}, kNotFoundReply},
      {"trailing slash", {request(kPath + "/?code=x")}, kNotFoundReply},
      {"longer nonce", {request(kPath + "0?code=x")}, kNotFoundReply},
      {"no target", {"GET\r\n"}, kNotFoundReply},
      {"garbage", {"\x01\x02garbage-without-spaces\n"}, kNotFoundReply},
      {"split over slow writes", {"GET /favi", "con.ico HTTP/1.1\r\n"}, kNotFoundReply},
      {"non-UTF-8 on the callback path", {"GET " + kPath + "?code=\xFF HTTP/1.1\r\n"}, ""},
      {"binary handshake", {std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\n", 12)}, ""},
      {"9000 bytes without a line feed", {std::string(9000, 'A')}, ""},
      {"hang-up before a line", {"GET " + kPath}, "", true},
  };
  // One listener serves all the cases, so each case also shows that the one before it left the
  // wait running.
  auto listener = start_listener();
  for (const auto& [name, chunks, reply, hang_up] : cases) {
    // Chunks go out 120 ms apart, longer than one read timeout. Each connection must be settled
    // well inside its 5 s budget: by its request line, its size or its end.
    const Exchange seen = exchange(listener.port, chunks, {.pause = 120ms, .hang_up = hang_up});
    EXPECT_TRUE(seen.closed_by_server) << name;
    EXPECT_EQ(seen.reply, reply) << name;
    EXPECT_LT(seen.elapsed, 2s) << name;
  }
  // The unrelated state parameter is skipped, and the code comes back decoded: abc%2Fdef becomes
  // abc/def.
  const Exchange callback = exchange(listener.port, {request(kPath + "?state=1&code=abc%2Fdef")});
  EXPECT_EQ(callback.reply, kCompleteReply);
  ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(listener.outcome.get(), ListenerOutcome("abc/def"));
}

TEST(LoopbackListener, SilentConnectionIsDroppedAfterItsBudget) {
  auto listener = start_listener();
  // No chunks are sent, so the server has nothing to judge but time. The 15 s limit lies well
  // above the 5 s budget, so that the server and not the client ends the exchange.
  const Exchange silent = exchange(listener.port, {}, {.limit = 15s});
  EXPECT_TRUE(silent.closed_by_server);
  EXPECT_EQ(silent.reply, "");
  EXPECT_GE(silent.elapsed, kConnectionBudget - 100ms);
  EXPECT_LT(silent.elapsed, kConnectionBudget + 3s);

  // Connections are served one at a time; a normal callback must still get through after the
  // silent one.
  EXPECT_EQ(exchange(listener.port, {request(kPath + "?code=after-silence")}).reply,
            kCompleteReply);
  ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(listener.outcome.get(), ListenerOutcome("after-silence"));
}

TEST(LoopbackListener, CallbackQueryDecidesTheOutcome) {
  struct Case {
    std::string query;
    ListenerOutcome outcome;
    std::string reply;
  };
  // A code wins over an error in either order. Of several codes the first counts, of several
  // errors the last. A code is cut at its first equals sign, so "a=b" survives whole, and "code="
  // is a success with an empty code, whereas a bare "code" counts as missing. Parameter names are
  // case-sensitive. The error text stays encoded, as access%20denied shows.
  const Case cases[] = {
      {"?error=access_denied&code=abc", "abc", kCompleteReply},
      {"?code=abc&error=access_denied", "abc", kCompleteReply},
      {"?a=1&&code=x%C3%A9&code=second", "x\xC3\xA9", kCompleteReply},
      {"?code=a=b", "a=b", kCompleteReply},
      {"?code=", "", kCompleteReply},
      {"?error=access%20denied", std::unexpected(LoginError::denied("access%20denied")),
       kFailedReply},
      {"?error=first&error=second", std::unexpected(LoginError::denied("second")), kFailedReply},
      {"?code&error=x", std::unexpected(LoginError::denied("x")), kFailedReply},
      {"?code", std::unexpected(LoginError::missing_code()), kFailedReply},
      {"?Code=abc", std::unexpected(LoginError::missing_code()), kFailedReply},
      {"", std::unexpected(LoginError::missing_code()), kFailedReply},
      {"?", std::unexpected(LoginError::missing_code()), kFailedReply},
  };
  for (const auto& [query, outcome, reply] : cases) {
    // A request on the callback path ends the wait whatever its query holds, so each case needs
    // its own listener.
    auto listener = start_listener();
    EXPECT_EQ(exchange(listener.port, {request(kPath + query)}).reply, reply) << query;
    ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready) << query;
    EXPECT_EQ(listener.outcome.get(), outcome) << query;
  }
}

TEST(LoopbackListener, GivesUpAtTheOverallDeadline) {
  // Taken before the listener starts, so the measured time cannot come out shorter than the wait
  // itself.
  const auto started = std::chrono::steady_clock::now();
  auto listener = start_listener(300ms);
  ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(listener.outcome.get(), ListenerOutcome(std::unexpected(LoginError::timed_out())));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
}

// The logger lives in spdlog's registry and outlasts the test. TearDown removes the sink again;
// otherwise later tests would go on logging into it, and the check for a sole sink would fail on a
// second run in the same process.
class LoopbackListenerLog : public ::testing::Test {
 protected:
  void SetUp() override { login_logger()->sinks().push_back(sink_); }
  void TearDown() override { std::erase(login_logger()->sinks(), sink_); }

  // Room for 16 messages, while the test expects four, so none is overwritten before the check.
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_ =
      std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
};

TEST_F(LoopbackListenerLog, ReportsProgressWithoutTheCode) {
  EXPECT_THAT(login_logger()->sinks(), ::testing::ElementsAre(sink_))
      << "the login logger must not bring sinks of its own";
  auto listener = start_listener();
  exchange(listener.port, {request(kPath + "?code=secret-code-4711")});
  // Waiting here fixes the order of the messages: the first listener has logged its last line
  // before the second one starts.
  ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready);
  auto timed_out = start_listener(50ms);
  ASSERT_EQ(timed_out.outcome.wait_for(10s), std::future_status::ready);

  const auto port = [](std::uint16_t value) { return "127.0.0.1:" + std::to_string(value); };
  // Matches the number of messages as well as their text, so an additional log line fails the
  // test. Substrings are used because each formatted line begins with a timestamp.
  EXPECT_THAT(
      sink_->last_formatted(),
      ::testing::ElementsAre(
          ::testing::HasSubstr("[app_lib::login] [info] desktop login: listening for the browser "
                               "callback on " +
                               port(listener.port)),
          ::testing::HasSubstr(
              "[app_lib::login] [info] desktop login: received the browser callback with an auth "
              "code"),
          ::testing::HasSubstr("[app_lib::login] [info] desktop login: listening for the browser "
                               "callback on " +
                               port(timed_out.port)),
          ::testing::HasSubstr("[app_lib::login] [warning] desktop login timed out waiting for the "
                               "browser callback")));
  for (const auto& line : sink_->last_formatted()) {
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("4711")));
  }
}

}  // namespace
}  // namespace orvia::login
