#pragma once

#include <expected>
#include <memory>
#include <string>

#include "config.h"

namespace orvia::gateway {

// The running gateway: the API server, the browser-build origin, the CDN stand-in and the HTTPS
// artifact origin, each on its own port, over one database.
class Gateway {
 public:
  // Opens and migrates the database, seeds it on first start and binds the four ports.
  static std::expected<std::unique_ptr<Gateway>, std::string> start(Config config);
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  int port() const;
  int browser_port() const;
  int cdn_port() const;
  int artifact_port() const;
  // The API listener's accept queue length as the kernel reports it.
  int listen_backlog() const;
  // Blocks until stop() is called from another thread or a signal handler.
  void wait();
  void stop();

 private:
  struct State;
  explicit Gateway(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace orvia::gateway
