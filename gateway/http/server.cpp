/*
 * Listens on a port and turns each accepted socket into a tracked Connection. Server owns the
 * start and stop, while ServerCore holds the state shared with the connections: the table of open
 * ones and the count per address, both guarded by one mutex. Accepting is a chain in which each
 * handler starts the next accept, until the acceptor is closed. stop() closes the connections and
 * waits for forget() to empty the table.
 */
#include "http/server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <vector>

#include "http/connection.h"
#include "http/server_core.h"

namespace orvia::gateway::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

namespace {

// How long stop() waits for the connections it closed to finish their last callbacks.
constexpr auto kStopWait = std::chrono::seconds(5);

// For a listening socket Linux reports the accept queue's limit in tcpi_sacked.
int listen_backlog_of(tcp::acceptor& acceptor) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(acceptor.native_handle(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return -1;
  return static_cast<int>(info.tcpi_sacked);
}

void accept_next(const std::shared_ptr<ServerCore>& core) {
  core->acceptor.async_accept(
      asio::make_strand(core->io), [core](boost::system::error_code ec, tcp::socket socket) {
        // Ends the chain. An accept that succeeded just before the close lands here too, and its
        // socket closes as it is destroyed.
        if (ec == asio::error::operation_aborted || !core->acceptor.is_open()) return;
        if (!ec) {
          boost::system::error_code ignored;
          // Without it small answers wait on Nagle and delayed ACKs (about 40 ms on loopback).
          socket.set_option(tcp::no_delay(true), ignored);
          // Fails when the peer has already gone; the connection then goes on with an empty
          // address, which is counted like any other.
          const auto peer = socket.remote_endpoint(ignored);
          std::string address = ignored ? std::string() : peer.address().to_string();
          const bool admitted = core->admit(address);
          std::shared_ptr<Connection> connection;
          if (core->tls) {
            connection = std::make_shared<TlsConnection>(
                core, beast::ssl_stream<beast::tcp_stream>(std::move(socket), *core->tls),
                std::move(address), admitted);
          } else {
            connection = std::make_shared<PlainConnection>(
                core, beast::tcp_stream(std::move(socket)), std::move(address), admitted);
          }
          // Tracked before it starts, so that its removal cannot run first and leave an entry that
          // stop() would wait on.
          core->track(connection);
          connection->start();
        } else {
          spdlog::warn("accept failed: {}", ec.message());
        }
        accept_next(core);
      });
}

}  // namespace

ServerCore::ServerCore(asio::io_context& io, asio::io_context& accept_io, asio::thread_pool& work,
                       Service service, ServerLimits limits,
                       std::shared_ptr<asio::ssl::context> tls)
    : io(io),
      work(work),
      service(std::move(service)),
      limits(limits),
      tls(std::move(tls)),
      acceptor(accept_io) {}

// Takes a slot for the address; each true must be paired with one forget() that passes admitted as
// true. With a limit of 2, a third connection from one address gets false. The lookup creates
// missing entries, so with a limit of 0 the new entry is erased again.
bool ServerCore::admit(const std::string& address) {
  std::scoped_lock lock(mutex);
  auto& count = per_address[address];
  if (count >= limits.max_connections_per_address) {
    if (count == 0) per_address.erase(address);
    return false;
  }
  ++count;
  return true;
}

void ServerCore::track(const std::shared_ptr<Connection>& connection) {
  std::scoped_lock lock(mutex);
  // The raw pointer serves as the key; the value is a weak reference, so the table keeps no
  // connection alive.
  open[connection.get()] = connection;
}

// Undoes track() and, for an admitted connection, admit(). An address whose count reaches zero is
// erased, so the table holds only addresses with open connections. The lock is released before
// notifying, so a woken stop() can take it at once.
void ServerCore::forget(Connection* connection, const std::string& address, bool admitted) {
  {
    std::scoped_lock lock(mutex);
    open.erase(connection);
    if (admitted) {
      if (const auto found = per_address.find(address);
          found != per_address.end() && --found->second == 0) {
        per_address.erase(found);
      }
    }
  }
  gone.notify_all();
}

Server::Server(std::shared_ptr<ServerCore> core, int port, int kernel_backlog)
    : core_(std::move(core)), port_(port), kernel_backlog_(kernel_backlog) {}

Server::~Server() { stop(); }

std::expected<std::unique_ptr<Server>, std::string> Server::listen(
    ServerThreads threads, const std::string& host, int port, Service service, ServerLimits limits,
    std::shared_ptr<asio::ssl::context> tls) {
  const std::string where = host + ":" + std::to_string(port);
  auto core = std::make_shared<ServerCore>(threads.io, threads.accept, threads.work,
                                           std::move(service), limits, std::move(tls));
  boost::system::error_code ec;
  tcp::resolver resolver(threads.io);
  const auto endpoints = resolver.resolve(host, std::to_string(port), ec);
  if (ec || endpoints.empty()) return std::unexpected("cannot resolve " + where);
  // Only the first resolved address is bound, even when the host has several.
  const tcp::endpoint endpoint = *endpoints.begin();
  auto& acceptor = core->acceptor;
  // SO_REUSEADDR but never SO_REUSEPORT: a second gateway on the same port must fail to bind
  // instead of silently sharing connections (and signing tokens with another key).
  if (acceptor.open(endpoint.protocol(), ec) ||
      acceptor.set_option(tcp::acceptor::reuse_address(true), ec) || acceptor.bind(endpoint, ec) ||
      acceptor.listen(limits.listen_backlog, ec)) {
    return std::unexpected("cannot listen on " + where + ": " + ec.message());
  }
  // Read back from the socket because port 0 lets the system choose one.
  const int bound = acceptor.local_endpoint().port();
  const int backlog = listen_backlog_of(acceptor);
  // The kernel silently caps the backlog, hence the comparison with what was asked for. A failed
  // query gives -1 and warns as well.
  if (backlog < limits.listen_backlog) {
    spdlog::warn("listen backlog on port {} is {} (asked for {}; see net.core.somaxconn)", bound,
                 backlog, limits.listen_backlog);
  } else {
    spdlog::info("listen backlog on port {} is {}", bound, backlog);
  }
  accept_next(core);
  return std::unique_ptr<Server>(new Server(std::move(core), bound, backlog));
}

// Blocks for up to kStopWait, so the calling thread must not be one the connections need to finish
// their callbacks. A second call does nothing, which lets the destructor follow an explicit stop.
void Server::stop() {
  if (!core_) return;
  // Closed on the acceptor's executor, where the accept handler runs, rather than from this
  // thread. The captured core stays alive until then, even after the reset below.
  asio::post(core_->acceptor.get_executor(), [core = core_] {
    boost::system::error_code ignored;
    core->acceptor.close(ignored);
  });
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::scoped_lock lock(core_->mutex);
    for (const auto& [key, weak] : core_->open) {
      if (auto connection = weak.lock()) open.push_back(std::move(connection));
    }
  }
  // Called without the mutex, which forget() also takes.
  for (const auto& connection : open) connection->close();
  // Holding these references during the wait would keep the connections alive.
  open.clear();
  std::unique_lock lock(core_->mutex);
  if (!core_->gone.wait_for(lock, kStopWait, [&] { return core_->open.empty(); })) {
    spdlog::warn("{} connections still open after stop", core_->open.size());
  }
  // The mutex lives inside the core, and the reset may destroy it, so it has to be unlocked first.
  lock.unlock();
  core_.reset();
}

}  // namespace orvia::gateway::http
