/*
 * Runs an HTTP server on its own thread and answers from a map of path to body that a test fills
 * through serve(). The server's handlers and the test's thread share that map and the stop flag,
 * both guarded by one mutex. Construction binds the port before the thread starts, so url() is
 * usable at once; destruction wakes stalled downloads, stops the server and joins the thread.
 */
#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

// A feed and artifact server on 127.0.0.1 for the length of one test.
namespace orvia::updater::testing {

class LocalServer {
 public:
  // How long a stalled download waits before the server carries on by itself.
  static constexpr std::chrono::milliseconds kStallLength{5000};

  LocalServer() {
    using namespace std::chrono_literals;
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
      std::this_thread::sleep_for(1500ms);
      response.set_content("late", "application/octet-stream");
    });
    // "/stalling/<path>": the body served at <path>, of which the first half arrives at once
    // and the rest only after kStallLength (or when the server shuts down).
    server_.Get(
        R"(/stalling(/.*))", [this](const httplib::Request& request, httplib::Response& response) {
          // The provider runs after this handler has returned, so it shares ownership of its own
          // copy; a later serve() cannot change a download under way. An unknown path counts as an
          // empty body here.
          const auto body = std::make_shared<const std::string>(body_at(request.matches[1]));
          response.set_content_provider(
              body->size(), "application/octet-stream",
              [this, body, stalled = false](std::size_t offset, std::size_t length,
                                            httplib::DataSink& sink) mutable {
                const std::size_t half = body->size() / 2;
                // With a 10-byte body, offset 0 sends 5 bytes and offset 5 waits before sending
                // the rest. The flag keeps later calls from waiting again when the rest goes out
                // in pieces.
                if (offset >= half && !stalled) {
                  stalled = true;
                  std::unique_lock lock(mutex_);
                  // Waiting releases the mutex, so other requests and serve() carry on meanwhile.
                  stopping_.wait_for(lock, kStallLength, [this] { return stopping_now_; });
                }
                const std::size_t end = offset < half ? half : body->size();
                return sink.write(body->data() + offset, std::min(length, end - offset));
              });
        });
    // Registered last because httplib tries patterns in order, and this one would also match the
    // two above.
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      const std::lock_guard lock(mutex_);
      const auto found = bodies_.find(request.path);
      if (found == bodies_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(found->second, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind the test server");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LocalServer() {
    {
      const std::lock_guard lock(mutex_);
      // Set under the mutex so that a download between testing the flag and going to sleep cannot
      // miss the wake-up.
      stopping_now_ = true;
    }
    stopping_.notify_all();
    server_.stop();
    thread_.join();
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  void serve(const std::string& path, std::string body) {
    const std::lock_guard lock(mutex_);
    bodies_[path] = std::move(body);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  std::string body_at(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const auto found = bodies_.find(path);
    return found == bodies_.end() ? std::string() : found->second;
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopping_now_ = false;
  std::map<std::string, std::string> bodies_;
};

}  // namespace orvia::updater::testing
