#include "bridge/services/http_client.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvia::services {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Records one transfer's events as they arrive on the worker thread.
struct Transcript {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<HttpHead> head;
  std::vector<std::pair<Clock::time_point, std::string>> chunks;
  std::optional<std::optional<std::string>> end;
  bool chunk_before_head = false;

  HttpEvents events() {
    return {
        .on_head =
            [this](HttpHead received) {
              std::lock_guard lock(mutex);
              head = std::move(received);
              changed.notify_all();
            },
        .on_chunk =
            [this](std::string_view chunk) {
              std::lock_guard lock(mutex);
              if (!head) chunk_before_head = true;
              chunks.emplace_back(Clock::now(), std::string(chunk));
              changed.notify_all();
            },
        .on_end =
            [this](std::optional<std::string> error) {
              std::lock_guard lock(mutex);
              end = std::move(error);
              changed.notify_all();
            },
    };
  }

  bool wait_for(auto predicate, std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, predicate);
  }

  std::string body() {
    std::lock_guard lock(mutex);
    std::string all;
    for (const auto& [at, chunk] : chunks) all += chunk;
    return all;
  }
};

std::string header(const HttpHead& head, std::string_view name) {
  for (const auto& [key, value] : head.headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return value;
    }
  }
  return {};
}

HttpRequest get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.status = 201;
      response.set_header("X-Reply", "yes");
      response.set_content(
          request.method + "|" + request.get_header_value("X-Test") + "|" + request.body,
          "text/plain");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("https://elsewhere.example/");
    });
    server_.Get("/events", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider(
          "text/event-stream", [](size_t offset, httplib::DataSink& sink) {
            const int index = static_cast<int>(offset / 10);
            if (index == 3) {
              sink.done();
              return true;
            }
            if (index > 0) std::this_thread::sleep_for(200ms);
            const std::string event = "data: " + std::to_string(index) + "\n\n\n\n";
            return sink.write(event.data(), event.size());
          });
    });
    server_.Get("/forever", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/event-stream",
                                            [this](size_t, httplib::DataSink& sink) {
                                              std::this_thread::sleep_for(20ms);
                                              if (Clock::now() > give_up_) return false;
                                              return sink.write("tick\n", 5);
                                            });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(server_.is_running());
  }

  void TearDown() override {
    server_.stop();
    listener_.join();
  }

  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread listener_;
  Clock::time_point give_up_ = Clock::now() + 10s;
};

TEST_F(HttpClientTest, SendsMethodHeadersAndBodyAndReportsStatusAndHeaders) {
  Transcript transcript;
  HttpClient client;
  HttpRequest request = get(url("/echo"));
  request.method = "POST";
  request.headers = {{"X-Test", "probe"}, {"Content-Type", "text/plain"}};
  request.body = std::string("a\0b", 3);
  ASSERT_TRUE(client.start("1", std::move(request), transcript.events()));
  ASSERT_TRUE(transcript.wait_for([&] { return transcript.end.has_value(); }));

  EXPECT_EQ(*transcript.end, std::nullopt);
  ASSERT_TRUE(transcript.head);
  EXPECT_EQ(transcript.head->status, 201);
  EXPECT_EQ(transcript.head->status_text, "Created");
  EXPECT_EQ(header(*transcript.head, "X-Reply"), "yes");
  EXPECT_EQ(transcript.body(), std::string("POST|probe|a\0b", 14));
  EXPECT_FALSE(transcript.chunk_before_head);
}

TEST_F(HttpClientTest, StreamsTheBodyChunkByChunkAsTheServerSendsIt) {
  Transcript transcript;
  HttpClient client;
  const auto started = Clock::now();
  ASSERT_TRUE(client.start("sse", get(url("/events")), transcript.events()));

  // The head and first event arrive while the server is still producing the rest.
  ASSERT_TRUE(transcript.wait_for([&] { return !transcript.chunks.empty(); }));
  EXPECT_LT(Clock::now() - started, 300ms);
  EXPECT_FALSE(transcript.end.has_value());

  ASSERT_TRUE(transcript.wait_for([&] { return transcript.end.has_value(); }));
  EXPECT_EQ(*transcript.end, std::nullopt);
  EXPECT_EQ(transcript.body(), "data: 0\n\n\n\ndata: 1\n\n\n\ndata: 2\n\n\n\n");
  EXPECT_GE(transcript.chunks.back().first - transcript.chunks.front().first, 300ms);
  EXPECT_EQ(header(*transcript.head, "Content-Type"), "text/event-stream");
}

TEST_F(HttpClientTest, CancelEndsARunningStreamWithTheCancelledError) {
  Transcript transcript;
  HttpClient client;
  ASSERT_TRUE(client.start("long", get(url("/forever")), transcript.events()));
  ASSERT_TRUE(transcript.wait_for([&] { return transcript.chunks.size() >= 2; }));
  Transcript duplicate;
  EXPECT_FALSE(client.start("long", get(url("/forever")), duplicate.events()));

  const auto cancelled_at = Clock::now();
  EXPECT_TRUE(client.cancel("long"));
  ASSERT_TRUE(transcript.wait_for([&] { return transcript.end.has_value(); }, 3s));
  EXPECT_EQ(*transcript.end, std::string(kCancelledError));
  EXPECT_LT(Clock::now() - cancelled_at, 2s);
  EXPECT_FALSE(client.cancel("long"));
  EXPECT_FALSE(client.cancel("never-started"));
}

TEST_F(HttpClientTest, RedirectsAreReportedNotFollowed) {
  Transcript transcript;
  HttpClient client;
  ASSERT_TRUE(client.start("r", get(url("/moved")), transcript.events()));
  ASSERT_TRUE(transcript.wait_for([&] { return transcript.end.has_value(); }));
  ASSERT_TRUE(transcript.head);
  EXPECT_EQ(transcript.head->status, 302);
  EXPECT_EQ(header(*transcript.head, "Location"), "https://elsewhere.example/");
}

TEST_F(HttpClientTest, ConnectionFailureEndsWithTheSystemTextAndNoHead) {
  Transcript transcript;
  HttpClient client;
  ASSERT_TRUE(client.start("x", get("http://127.0.0.1:1/"), transcript.events()));
  ASSERT_TRUE(transcript.wait_for([&] { return transcript.end.has_value(); }));
  ASSERT_TRUE(transcript.end->has_value());
  EXPECT_FALSE(transcript.end->value().empty());
  EXPECT_FALSE(transcript.head);
}

}  // namespace
}  // namespace orvia::services
