#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace orvia::gateway::auth {

// A sign-in may only return to the native loopback callback
// (http://127.0.0.1:<port>/callback/<32 lowercase hex>) or to a page of the browser build's
// origin. The error text says why a URI is refused.
std::expected<void, std::string> check_redirect_uri(std::string_view uri, int browser_port);

// The redirect URI with `name`=`value` in its query; existing code and error parameters are
// dropped so a stale result never rides along. The fragment stays last.
std::string with_result_parameter(std::string_view uri, std::string_view name,
                                  std::string_view value);

}  // namespace orvia::gateway::auth
