/*
 * Builds responses and reads typed input from requests. The senders are layered: send_error wraps
 * its message in JSON for send_json, which hands the text to send_body. The readers answer 400
 * themselves when input is bad, so a caller that gets nothing back must return without writing
 * another answer.
 */
#include "http/responses.h"

#include <charconv>
#include <utility>

#include "http/json_depth.h"

namespace orvia::gateway::http {

void send_body(Response& res, int status, std::string body, std::string_view content_type) {
  res.status = status;
  res.set_content(std::move(body), content_type);
}

void send_json(Response& res, int status, const Json& body) {
  // dump() throws on strings that are not valid UTF-8, so text from outside has to be valid before
  // it is put into a body.
  send_body(res, status, body.dump(), "application/json");
}

void send_error(Response& res, int status, std::string_view message) {
  send_json(res, status, Json{{"error", message}});
}

std::optional<Json> json_body(const Request& req, Response& res, bool require_object) {
  // Runs on the raw text before parsing, so no value is built from a body that nests too deeply.
  if (nests_deeper_than(req.body, kMaxJsonDepth)) {
    send_error(res, 400, "request body nests too deeply");
    return std::nullopt;
  }
  // The false turns exceptions off: a syntax error comes back as a discarded value.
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

std::optional<std::int64_t> integer_param(const Request& req, Response& res,
                                          const std::string& name, std::int64_t fallback,
                                          std::int64_t min, std::int64_t max,
                                          std::string_view error) {
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed. With a range of 1 to 100, "50" passes, while "5x", "+5", " 5"
  // and "101" are refused, as is a number too large for 64 bits. The fallback is not
  // range-checked.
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
    case 408:
      return "request timeout";
    case 414:
      return "request URI too long";
    case 431:
      return "request header fields too large";
    case 503:
      return "service unavailable";
    default:
      return status >= 500 ? "internal error" : "request failed";
  }
}

}  // namespace orvia::gateway::http
