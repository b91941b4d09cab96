#pragma once

#include <string_view>

namespace orvia::gateway::connections {

// A connect page may send the browser back only to a page of one of the studio's own origins:
// the browser build's and the app-private one. The origin must match exactly and be followed by
// the end, a path, a query or a fragment, so "http://127.0.0.1:47801.evil.example/" or
// "http://127.0.0.1:47801@evil.example/" do not pass.
bool is_studio_return_address(std::string_view address, std::string_view browser_origin);

}  // namespace orvia::gateway::connections
