/*
 * Builds the gateway's HTTP answers and reads JSON bodies and integer parameters. Errors are JSON
 * answers and JSON answers go through the one body sender, so status, length and type are set in a
 * single place. The two input helpers write their own 400 and return an empty optional, so a
 * caller that gets nothing should return without writing another answer.
 */
#include "http/responses.h"

#include <charconv>
#include <memory>
#include <utility>

namespace orvia::gateway::http {

// cpp-httplib brotli-compresses every text and JSON body at the encoder's highest quality, which
// costs seconds for a large thread or bundle; a body given with its length is sent as it is.
void send_body(httplib::Response& res, int status, std::string body,
               std::string_view content_type) {
  res.status = status;
  // The server calls the provider after this function has returned, so the lambda must share
  // ownership of the body. A unique_ptr would not do, because the provider is held in a
  // std::function, which needs a copyable callable.
  const auto shared = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(
      shared->size(), std::string(content_type),
      [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(shared->data() + offset, length);
      });
}

void send_json(httplib::Response& res, int status, const Json& body) {
  send_body(res, status, body.dump(), "application/json");
}

void send_error(httplib::Response& res, int status, std::string_view message) {
  send_json(res, status, Json{{"error", message}});
}

std::optional<Json> json_body(const httplib::Request& req, httplib::Response& res,
                              bool require_object) {
  // With exceptions turned off, a parse failure comes back as a discarded value.
  auto body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded()) {
    send_error(res, 400, "request body is not valid JSON");
    return std::nullopt;
  }
  if (require_object && !body.is_object()) {
    send_error(res, 400, "request body must be a JSON object");
    return std::nullopt;
  }
  return body;
}

std::optional<std::int64_t> integer_param(const httplib::Request& req, httplib::Response& res,
                                          const std::string& name, std::int64_t fallback,
                                          std::int64_t min, std::int64_t max,
                                          std::string_view error) {
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text: for 12x from_chars reads 12 and stops at the x. A present
  // but empty parameter fails through ec and does not get the fallback.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    send_error(res, 400, error);
    return std::nullopt;
  }
  return value;
}

std::string_view status_error_text(int status) {
  switch (status) {
    case 400:
      return "bad request";
    case 401:
      return "unauthorized";
    case 403:
      return "forbidden";
    case 404:
      return "not found";
    case 405:
      return "method not allowed";
    case 413:
      return "request body too large";
    case 414:
      return "request URI too long";
    case 503:
      return "service unavailable";
    default:
      return status >= 500 ? "internal error" : "request failed";
  }
}

}  // namespace orvia::gateway::http
