#pragma once

#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <expected>
#include <string>

#include "http/message.h"
#include "http/server_limits.h"

namespace orvia::gateway::http {

// The steps that turn what the parser read into a Request, apart from the socket, so that bytes
// in memory go through exactly what a connection does with them.
using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// Why a request is not handed to a route: an answer, or (status 0) a close without one because
// the peer went away or a deadline passed.
struct Refusal {
  int status = 0;
  std::string message;
};

// A fresh parser for the next request's head; the body's limit comes with its route.
void limit_head(RequestParser& parser, const ServerLimits& limits);

// After the head was read into `parser` (with `ec`) from `buffer`: fills the request's method,
// target, decoded path and query and headers, or says why it is refused.
std::expected<void, Refusal> take_head(boost::beast::error_code ec,
                                       const boost::beast::flat_buffer& buffer,
                                       const RequestParser& parser, const ServerLimits& limits,
                                       Request& request);

// Before the body is read: refuses a declared length over `limit`, else sets the limit that
// every transfer encoding is counted against as it arrives.
std::expected<void, Refusal> limit_body(RequestParser& parser, std::size_t limit);

// After the body was read (with `ec`): moves it into the request and adds a form body's fields.
std::expected<void, Refusal> take_body(boost::beast::error_code ec, RequestParser& parser,
                                       Request& request);

}  // namespace orvia::gateway::http
