#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "http/server_limits.h"
#include "http/service.h"

namespace orvia::gateway::http {

class Connection;

// What a listener and its connections share: the service, the limits, and who is connected.
struct ServerCore {
  ServerCore(boost::asio::io_context& io, boost::asio::io_context& accept_io,
             boost::asio::thread_pool& work, Service service, ServerLimits limits,
             std::shared_ptr<boost::asio::ssl::context> tls);

  // Counts a new connection from `address`; false when that address is at its cap.
  bool admit(const std::string& address);
  void track(const std::shared_ptr<Connection>& connection);
  void forget(Connection* connection, const std::string& address, bool admitted);

  boost::asio::io_context& io;
  boost::asio::thread_pool& work;
  const Service service;
  const ServerLimits limits;
  const std::shared_ptr<boost::asio::ssl::context> tls;  // null for plain HTTP
  boost::asio::ip::tcp::acceptor acceptor;

  std::mutex mutex;
  std::condition_variable gone;
  std::map<std::string, std::size_t> per_address;
  std::map<Connection*, std::weak_ptr<Connection>> open;
};

}  // namespace orvia::gateway::http
