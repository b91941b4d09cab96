#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.h"

namespace orvia::gateway::http {

using Json = nlohmann::ordered_json;

// Answers `status` with `body` as it is (never compressed: loopback peers gain nothing).
void send_body(Response& res, int status, std::string body, std::string_view content_type);
void send_json(Response& res, int status, const Json& body);
void send_error(Response& res, int status, std::string_view message);

// The request body as JSON; answers 400 and returns nothing when it does not parse, nests
// deeper than kMaxJsonDepth, or is not an object where one was required.
std::optional<Json> json_body(const Request& req, Response& res, bool require_object = true);

// The query parameter `name` as a whole decimal integer from `min` to `max`, or `fallback` when
// it is absent; answers 400 with `error` and returns nothing for anything else.
std::optional<std::int64_t> integer_param(const Request& req, Response& res,
                                          const std::string& name, std::int64_t fallback,
                                          std::int64_t min, std::int64_t max,
                                          std::string_view error);

// The fixed error text for a status the server answers by itself (404, 405, 413, …).
std::string_view status_error_text(int status);

}  // namespace orvia::gateway::http
