#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace orvia::gateway::http {

using Json = nlohmann::ordered_json;

void send_json(httplib::Response& res, int status, const Json& body);
void send_error(httplib::Response& res, int status, std::string_view message);

// The request body as JSON; answers 400 and returns nothing when it does not parse or when
// an object was required and something else came.
std::optional<Json> json_body(const httplib::Request& req, httplib::Response& res,
                              bool require_object = true);

// The fixed error text for a status the server answers by itself (404, 405, 413, …).
std::string_view status_error_text(int status);

}  // namespace orvia::gateway::http
