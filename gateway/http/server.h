#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <expected>
#include <memory>
#include <string>

#include "http/server_limits.h"
#include "http/service.h"

namespace orvia::gateway::http {

struct ServerCore;

// Where a server's work runs. Accepting has its own event loop: under thousands of streams the
// I/O threads are busy and a burst of connects would overflow the accept queue.
struct ServerThreads {
  boost::asio::io_context& io;      // reads and writes connections
  boost::asio::io_context& accept;  // accepts them
  boost::asio::thread_pool& work;   // runs handlers
};

// One HTTP/1.1 listener on an event loop: connections are read and written asynchronously on
// the I/O threads, handlers run on the work pool.
class Server {
 public:
  // Binds host:port (port 0 picks a free one) with the configured listen backlog and starts
  // accepting; with `tls`, every connection speaks HTTPS under that context.
  static std::expected<std::unique_ptr<Server>, std::string> listen(
      ServerThreads threads, const std::string& host, int port, Service service,
      ServerLimits limits, std::shared_ptr<boost::asio::ssl::context> tls = nullptr);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  // The accept queue length the kernel applies to the listening socket (the requested backlog,
  // unless the system caps it lower).
  int kernel_backlog() const { return kernel_backlog_; }
  // Stops accepting and closes every open connection; returns once they are all gone.
  void stop();

 private:
  Server(std::shared_ptr<ServerCore> core, int port, int kernel_backlog);
  std::shared_ptr<ServerCore> core_;
  int port_ = 0;
  int kernel_backlog_ = 0;
};

}  // namespace orvia::gateway::http
