/*
 * Turns what the parser read into a Request, in a fixed order: limit_head before the head is read,
 * take_head after it, limit_body before the body is read and take_body after it. A step that fails
 * returns a Refusal carrying the status to answer with, where 0 means closing without an answer.
 * take_body relies on the headers that take_head copied into the same Request to recognise a form.
 */
#include "http/request_reader.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <iterator>
#include <string_view>

#include "http/request_target.h"

namespace orvia::gateway::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using boost::beast::error_code;

namespace {

// A peer that went away or a deadline that passed: nothing can be answered.
bool is_disconnect(const error_code& ec) {
  return ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
         ec == asio::error::eof || ec == asio::error::connection_reset ||
         ec == asio::error::operation_aborted || ec == asio::error::broken_pipe ||
         ec == bhttp::error::partial_message;
}

// A head over the size limit is a 414 when its request line alone is what did not fit.
bool request_line_too_long(const beast::flat_buffer& buffer, std::size_t max_target) {
  // Measures the raw bytes up to the first CRLF, method and version included. With a limit of 128,
  // a line ending at byte 200 gives 414, while one ending at byte 40 means the fields were too
  // large and gives 431. Without any CRLF, all the bytes read so far count as the request line.
  const auto data = buffer.cdata();
  const std::string_view head(static_cast<const char*>(data.data()), data.size());
  const auto line_end = head.find("\r\n");
  return line_end == std::string_view::npos ? head.size() > max_target : line_end > max_target;
}

// Compares only the start of the value, so a parameter such as "; charset=UTF-8" may follow.
bool is_form(const Request& request) {
  return request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
}

std::unexpected<Refusal> refusal(int status, std::string message) {
  return std::unexpected(Refusal{status, std::move(message)});
}

}  // namespace

void limit_head(RequestParser& parser, const ServerLimits& limits) {
  parser.header_limit(static_cast<std::uint32_t>(limits.max_header_bytes));
  // Lifts the parser's built-in body limit, which would otherwise refuse a large Content-Length
  // while the head is parsed, before the route and its own limit are known.
  parser.body_limit(boost::none);
}

std::expected<void, Refusal> take_head(error_code ec, const beast::flat_buffer& buffer,
                                       const RequestParser& parser, const ServerLimits& limits,
                                       Request& request) {
  // Tested ahead of the general error check below, which would turn an oversized head into a 400.
  if (ec == bhttp::error::header_limit) {
    return request_line_too_long(buffer, limits.max_target_bytes)
               ? refusal(414, "request URI too long")
               : refusal(431, "request header fields too large");
  }
  if (is_disconnect(ec)) return refusal(0, "");
  if (ec) return refusal(400, "malformed request");

  const auto& head = parser.get();
  request.method = std::string(head.method_string());
  request.target = std::string(head.target());
  if (request.target.size() > limits.max_target_bytes) return refusal(414, "request URI too long");
  // Counts field lines, so a name sent three times counts as three.
  if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > limits.max_header_count) {
    return refusal(431, "too many request header fields");
  }
  auto target = parse_target(request.target);
  if (!target) return refusal(400, target.error());
  request.path = std::move(target->path);
  request.params = std::move(target->params);
  for (const auto& field : head) {
    request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  }
  return {};
}

std::expected<void, Refusal> limit_body(RequestParser& parser, std::size_t limit) {
  // A chunked body declares no length and passes this check; the parser's limit set below stops it
  // once too much has arrived.
  if (const auto length = parser.content_length(); length && *length > limit) {
    return refusal(413, "request body too large");
  }
  parser.body_limit(limit);
  return {};
}

std::expected<void, Refusal> take_body(error_code ec, RequestParser& parser, Request& request) {
  // Counted as it arrives, whatever the transfer encoding: nothing over the limit is kept.
  if (ec == bhttp::error::body_limit) return refusal(413, "request body too large");
  if (is_disconnect(ec)) return refusal(0, "");
  if (ec) return refusal(400, "malformed request body");
  request.body = std::move(parser.get().body());
  if (is_form(request)) {
    // Form fields join the query's parameters, and a name present in both keeps both values. A
    // malformed form is not refused: the request goes on with its raw body and the query's
    // parameters alone.
    if (auto form = parse_form(request.body)) request.params.merge(*form);
  }
  return {};
}

}  // namespace orvia::gateway::http
