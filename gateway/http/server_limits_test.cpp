/*
 * Drives a running gateway over real sockets to see how it treats clients that send too much, too
 * slowly or too many at once. Size limits are checked with raw request bytes built by put_head,
 * chunked and deep_array and passed through exchange, which returns the status and the parsed JSON
 * body. The ServerLimits fixture adds a signed-in member, so a write can be looked up afterwards
 * to tell whether it was stored. The deadline and connection tests start gateways of their own,
 * some with tightened limits, and several measure elapsed time on a steady clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "testing/raw_connection.h"
#include "testing/running_gateway.h"

namespace orvia::gateway::testing {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr auto kAnswerWait = milliseconds(5000);

// `framing` holds whole header lines, each with its own CRLF, because the CRLF appended after it
// is the blank line that ends the head. Connection: close asks the server to hang up after its
// answer, which is what exchange reads up to.
std::string put_head(const std::string& path, const std::string& token,
                     const std::string& framing) {
  return "PUT " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
         "\r\nX-Orvia-App: board\r\nContent-Type: application/json\r\nConnection: close\r\n" +
         framing + "\r\n";
}

// `body` sent as chunks of `chunk_size` bytes.
std::string chunked(const std::string& body, std::size_t chunk_size) {
  // A zero-size chunk ends the body: "abcde" in chunks of 2 goes out as sizes 2, 2, 1 and 0.
  // `chunk_size` must be above zero, or `at` never moves.
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += chunk_size) {
    const auto piece = body.substr(at, chunk_size);
    char size[32];
    // Chunk sizes are hexadecimal, so 10,000 bytes are announced as 2710. Sixteen digits, CRLF and
    // the terminator need 19 of the 32 characters.
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out += size + piece + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Valid JSON that is extreme only in depth: 3 gives [[[]]]. Each level costs two bytes, so nesting
// can be tested without reaching a size limit.
std::string deep_array(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

struct Answer {
  int status = 0;
  json body;
};

// Uses one connection per request, with the read bounded by kAnswerWait. A body that is not JSON
// becomes a discarded value instead of an exception, so the caller's checks fail with the test's
// own message.
Answer exchange(int port, const std::string& request) {
  RawConnection connection(port);
  connection.send(request);
  const std::string raw = connection.read_until_closed(kAnswerWait);
  return {status_of(raw), json::parse(body_of(raw), nullptr, false)};
}

// GoogleTest builds a new fixture for each test, so the gateway, the token and the stored notes do
// not carry over from one to the next.
class ServerLimits : public ::testing::Test {
 protected:
  void SetUp() override { token_ = gateway_.sign_in(kMemberOid); }

  // The gateway still answers an ordinary request.
  void expect_serving() {
    auto me = gateway_.client().Get("/api/me", bearer(token_));
    // A fatal failure leaves only this helper, not the calling test; it keeps the next line from
    // reading a missing answer.
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
  }

  int stored_status(const std::string& key) {
    auto headers = bearer(token_);
    headers.emplace("X-Orvia-App", "board");
    auto got = gateway_.client().Get("/api/app-data/notes/" + key, headers);
    // 0 means no answer came at all, so a gateway that is down matches neither the 404 nor the 200
    // the tests expect.
    return got ? got->status : 0;
  }

  // The gateway's own default body limit, not the smaller one of the other tests.
  RunningGateway gateway_{{.max_body_bytes = 1 << 20}};
  std::string token_;
};

TEST_F(ServerLimits, EveryLimitIsAnsweredWithItsStatusAndAJsonError) {
  // Three times the fixture's 1 MiB body limit, so both framings below must be refused for size.
  const std::string over_limit_value = json{{"value", std::string(3 << 20, 'x')}}.dump();
  std::string many_headers;
  for (int i = 0; i < 20'000; ++i) many_headers += "X-Filler-" + std::to_string(i) + ": 1\r\n";
  std::string a_few_too_many_headers;
  // About 1.5 KB in all, far below the 64 KiB header limit: only the count limit of 100 can refuse
  // these.
  for (int i = 0; i < 150; ++i) a_few_too_many_headers += "X-F" + std::to_string(i) + ": 1\r\n";
  // About 200 KB, well within the 1 MiB body limit, so the 400 expected below comes from the
  // nesting and not from the size.
  const std::string deep_body = "{\"value\":" + deep_array(100'000) + "}";

  struct Case {
    std::string name;
    std::string key;  // what the request would have stored
    std::string request;
    int status;
  };
  // The two long targets straddle the 64 KiB header limit: 20,000 bytes pass only the 8 KiB target
  // limit, 100,000 pass both, and 414 must win over 431 in each case.
  const std::vector<Case> cases = {
      {"long request target", "",
       "GET /api/me?" + std::string(20'000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"request line beyond the header limit", "",
       "GET /" + std::string(100'000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"20,000 headers (1.2 MB)", "", "GET /api/me HTTP/1.1\r\nHost: x\r\n" + many_headers + "\r\n",
       431},
      {"150 small headers", "",
       "GET /api/me HTTP/1.1\r\nHost: x\r\n" + a_few_too_many_headers + "\r\n", 431},
      {"malformed request line", "", "GET\r\n\r\n", 400},
      {"Content-Length over the route's limit", "sized",
       put_head("/api/app-data/notes/sized", token_,
                "Content-Length: " + std::to_string(over_limit_value.size()) + "\r\n") +
           over_limit_value,
       413},
      {"chunked body over the route's limit", "chunked",
       put_head("/api/app-data/notes/chunked", token_, "Transfer-Encoding: chunked\r\n") +
           chunked(over_limit_value, 64 * 1024),
       413},
      {"JSON nested 100,000 deep", "deep",
       put_head("/api/app-data/notes/deep", token_,
                "Content-Length: " + std::to_string(deep_body.size()) + "\r\n") +
           deep_body,
       400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer answer = exchange(gateway_.port(), c.request);
    EXPECT_EQ(answer.status, c.status);
    // is_object has to come first: looking up a key in a discarded or non-object value throws.
    EXPECT_TRUE(answer.body.is_object() && answer.body["error"].is_string()) << answer.body;
    if (!c.key.empty()) {
      EXPECT_EQ(stored_status(c.key), 404) << "the refused body was stored";
    }
    // Checked after each case, so a request that brings the gateway down is reported under its own
    // name.
    expect_serving();
  }
}

TEST_F(ServerLimits, BodiesWithinTheLimitAreStoredWhateverTheirFraming) {
  // About 600 KiB, under the 1 MiB limit. In chunks of 10,000 bytes it takes 62 of them, so the
  // server has to join many pieces into one body.
  const std::string value = json{{"value", {{"text", std::string(600 * 1024, 'y')}}}}.dump();
  const std::string nested = "{\"value\":" + deep_array(200) + "}";
  struct Case {
    std::string key;
    std::string framing;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"plain", "Content-Length: " + std::to_string(value.size()) + "\r\n", value},
      {"chunked", "Transfer-Encoding: chunked\r\n", chunked(value, 10'000)},
      {"nested", "Content-Length: " + std::to_string(nested.size()) + "\r\n", nested},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Answer answer = exchange(
        gateway_.port(), put_head("/api/app-data/notes/" + c.key, token_, c.framing) + c.body);
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(stored_status(c.key), 200);
  }
}

TEST_F(ServerLimits, OnlyTheAttachmentRouteTakesTenMebibytes) {
  // Chunked framing announces no total, so the limit has to be enforced while the body is being
  // read.
  const auto upload = [&](std::size_t bytes) {
    const std::string head =
        "POST /chat/attachments HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token_ +
        "\r\nContent-Type: text/plain\r\nX-Attachment-Filename: a.txt\r\nConnection: close\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    return exchange(gateway_.port(), head + chunked(std::string(bytes, 'z'), 256 * 1024));
  };
  // 5 MiB is already five times the limit the fixture sets for ordinary bodies, so success here
  // shows that this route has its own.
  EXPECT_EQ(upload(5 * 1024 * 1024).status, 201);
  // One byte over: forty chunks of 256 KiB fill the 10 MiB exactly and a 41st carries the extra
  // byte.
  const Answer too_large = upload(10 * 1024 * 1024 + 1);
  EXPECT_EQ(too_large.status, 413);
  EXPECT_TRUE(too_large.body["error"].is_string());
  expect_serving();
}

TEST(ServerDeadlines, SlowHeadsPartialBodiesAndIdleConnectionsAreClosed) {
  http::ServerLimits limits;
  // The defaults are 10, 30 and 5 seconds, all longer than the 3-second wait below, so a deadline
  // that ignored these settings would fail its case.
  limits.head_timeout = milliseconds(300);
  limits.body_timeout = milliseconds(300);
  limits.idle_timeout = milliseconds(300);
  RunningGateway gateway({.limits = limits});
  struct Case {
    std::string name;
    std::string sent;
  };
  // One case per deadline: the first lacks the blank line that ends a head, the second sends 7 of
  // its 100 announced bytes, the third is complete and leaves the connection open.
  const std::vector<Case> cases = {
      {"head never finished", "GET /api/me HTTP/1.1\r\nHost: x\r\n"},
      {"body never finished",
       "POST /auth/exchange HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"code\""},
      {"kept alive, then idle", "GET /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(gateway.port());
    ASSERT_TRUE(connection.send(c.sent));
    // The clock starts after the send, possibly a little later than the server's own timer; the
    // lower bound of 250 ms leaves 50 ms for that.
    const auto started = Clock::now();
    EXPECT_TRUE(connection.closed_within(milliseconds(3000)));
    EXPECT_GE(Clock::now() - started, milliseconds(250));
  }
}

TEST(ServerConnections, EachAddressIsCappedAndAFreedSlotIsUsableAgain) {
  http::ServerLimits limits;
  limits.max_connections_per_address = 3;
  RunningGateway gateway({.limits = limits});
  // These connections send nothing: a slot is taken by connecting, not by making a request.
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawConnection>(gateway.port()));
  const Answer refused = exchange(gateway.port(), "GET /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(refused.status, 503);
  EXPECT_TRUE(refused.body["error"].is_string());

  held.pop_back();
  int status = 0;
  // The server notices the closed connection in its own time, so the freed slot is polled for. The
  // unknown path answers 404 once a connection is admitted; until then the cap gives 503.
  for (int attempt = 0; attempt < 50 && status != 404; ++attempt) {
    std::this_thread::sleep_for(milliseconds(20));
    status = exchange(gateway.port(),
                      "GET /api/nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                 .status;
  }
  EXPECT_EQ(status, 404);
}

int somaxconn() {
  std::ifstream in("/proc/sys/net/core/somaxconn");
  // Stays 0 when the file cannot be read.
  int value = 0;
  in >> value;
  return value;
}

TEST(ServerConnections, ListenBacklogIsTheOneAskedFor) {
  RunningGateway gateway;
  // The kernel silently lowers a larger request: with somaxconn at 512 the expected value is 512,
  // with 4096 or more it is the 4096 asked for.
  EXPECT_EQ(gateway.listen_backlog(), std::min(http::ServerLimits{}.listen_backlog, somaxconn()));
}

// One header line per second from each slow client, for three seconds; meanwhile ordinary
// requests are answered at once.
TEST(ServerConnections, SlowClientsDoNotDelayOthers) {
  RunningGateway gateway;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 300; ++i) {
    slow.push_back(std::make_unique<RawConnection>(gateway.port()));
    // The blank line is never sent, so every one of these heads stays unfinished. The default head
    // timeout of 10 seconds outlasts the three rounds, and 300 connections are far below the
    // default cap per address.
    slow.back()->send("GET /api/me HTTP/1.1\r\n");
  }
  auto http = gateway.client();
  for (int second = 0; second < 3; ++second) {
    for (auto& client : slow) client->send("X-Slow-" + std::to_string(second) + ": 1\r\n");
    const auto started = Clock::now();
    auto answer = http.Get("/api/me");
    const auto took = Clock::now() - started;
    ASSERT_TRUE(answer);
    // No token is sent, so 401 is the ordinary answer and shows the request went through while the
    // slow heads were pending.
    EXPECT_EQ(answer->status, 401);
    EXPECT_LT(took, milliseconds(500));
    // Sleeps for the rest of the second, which keeps the slow clients at one header line per
    // second.
    std::this_thread::sleep_for(milliseconds(1000) - took);
  }
}

// A SYN that finds the accept queue full is retried after a second: every one of 300
// simultaneous connections must be answered well before that.
TEST(ServerConnections, ABurstOfConnectsIsAnsweredWithoutSynRetries) {
  RunningGateway gateway;
  namespace asio = boost::asio;
  // Only this thread runs the context, in run_for below, so the handlers can write to the probes
  // without a lock.
  asio::io_context io;
  const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"),
                                         static_cast<unsigned short>(gateway.port()));
  struct Probe {
    explicit Probe(asio::io_context& io) : socket(io) {}
    asio::ip::tcp::socket socket;
    std::string request = "GET /api/nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    char answer[12] = {};
    Clock::time_point started;
    Clock::duration took{};
    bool answered = false;
  };
  // The handlers keep references to their probes. Holding each by pointer keeps its address fixed
  // while the vector grows.
  std::vector<std::unique_ptr<Probe>> probes;
  for (int i = 0; i < 300; ++i) {
    auto& probe = *probes.emplace_back(std::make_unique<Probe>(io));
    probe.started = Clock::now();
    probe.socket.async_connect(endpoint, [&probe](boost::system::error_code ec) {
      if (ec) return;
      asio::async_write(probe.socket, asio::buffer(probe.request),
                        [&probe](boost::system::error_code ec, std::size_t) {
                          if (ec) return;
                          // Completes only when all 12 bytes of the status line's start have
                          // arrived; an earlier close gives an error and leaves `answered` false.
                          asio::async_read(probe.socket, asio::buffer(probe.answer),
                                           [&probe](boost::system::error_code ec, std::size_t) {
                                             probe.answered = !ec;
                                             probe.took = Clock::now() - probe.started;
                                           });
                        });
    });
  }
  // Returns as soon as no work is left; ten seconds is only the upper bound.
  io.run_for(std::chrono::seconds(10));
  int stalled = 0;
  for (const auto& probe : probes) {
    ASSERT_TRUE(probe->answered);
    // The buffer has no terminator, hence the explicit length.
    EXPECT_EQ(std::string_view(probe->answer, 12), "HTTP/1.1 404");
    // Just under the one-second SYN retry, so a connect that needed one is counted.
    if (probe->took >= milliseconds(900)) ++stalled;
  }
  EXPECT_EQ(stalled, 0);
}

}  // namespace
}  // namespace orvia::gateway::testing
