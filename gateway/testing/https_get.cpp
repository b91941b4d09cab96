/*
 * Makes one blocking HTTPS GET to the loopback address and returns the status, headers and body.
 * The URL overload checks the origin, splits off port and path and hands them to the port
 * overload, which opens a new connection for each call. No error codes are passed to the network
 * calls, so a failure to connect, shake hands, write or read leaves as an exception.
 */
#include "testing/https_get.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <stdexcept>

namespace orvia::gateway::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;

std::string HttpsAnswer::header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? "" : found->second;
}

HttpsAnswer https_get(int port, const std::filesystem::path& ca, const std::string& target) {
  asio::io_context io;
  asio::ssl::context tls(asio::ssl::context::tls_client);
  tls.load_verify_file(ca.string());
  tls.set_verify_mode(asio::ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> stream(io, tls);
  // Checking the chain alone would accept a certificate the authority issued for another host;
  // this also requires it to name 127.0.0.1.
  stream.set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
  beast::get_lowest_layer(stream).connect(
      asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
  stream.handshake(asio::ssl::stream_base::client);
  beast::http::request<beast::http::empty_body> request(beast::http::verb::get, target, 11);
  request.set(beast::http::field::host, "127.0.0.1:" + std::to_string(port));
  request.keep_alive(false);
  beast::http::write(stream, request);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  beast::http::read(stream, buffer, response);
  HttpsAnswer answer{static_cast<int>(response.result_int()), {}, response.body()};
  for (const auto& field : response) {
    // When a header is repeated, emplace keeps the first value and drops the later ones.
    answer.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  }
  return answer;
}

HttpsAnswer https_get(const std::string& url, const std::filesystem::path& ca) {
  constexpr std::string_view kOrigin = "https://127.0.0.1:";
  if (!url.starts_with(kOrigin)) throw std::invalid_argument("not a loopback https URL: " + url);
  const auto path = url.find('/', kOrigin.size());
  if (path == std::string::npos) throw std::invalid_argument("no path in " + url);
  return https_get(std::stoi(url.substr(kOrigin.size(), path - kOrigin.size())), ca,
                   url.substr(path));
}

}  // namespace orvia::gateway::testing
