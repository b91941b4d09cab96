#pragma once

#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace orvia::gateway::http {

using Json = nlohmann::ordered_json;

// Sends `body` uncompressed (loopback peers gain nothing from compression).
void send_body(httplib::Response& res, int status, std::string body, std::string_view content_type);
void send_json(httplib::Response& res, int status, const Json& body);
void send_error(httplib::Response& res, int status, std::string_view message);

// The request body as JSON; answers 400 and returns nothing when it does not parse or when
// an object was required and something else came.
std::optional<Json> json_body(const httplib::Request& req, httplib::Response& res,
                              bool require_object = true);

// The query parameter `name` as a whole decimal integer from `min` to `max`, or `fallback` when
// it is absent; answers 400 with `error` and returns nothing for anything else.
std::optional<std::int64_t> integer_param(const httplib::Request& req, httplib::Response& res,
                                          const std::string& name, std::int64_t fallback,
                                          std::int64_t min, std::int64_t max,
                                          std::string_view error);

// The fixed error text for a status the server answers by itself (404, 405, 413, …).
std::string_view status_error_text(int status);

}  // namespace orvia::gateway::http
