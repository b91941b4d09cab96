#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "login/browser_opener.hpp"
#include "login/loopback_listener.hpp"
#include "runtime/runtime.hpp"

namespace orvia::login {

// Receives the one-time authorisation code, or the message the command rejects with.
using LoginCompletion = std::function<void(std::expected<std::string, std::string>)>;

// Starts a browser sign-in on `runtime` and returns at once: checks the gateway against
// `allowed_gateways`, opens its sign-in page through `opener` and waits on the blocking pool for
// the loopback callback. `completion` is called exactly once, on a runtime thread, unless the
// runtime shuts down first.
void begin_desktop_login(runtime::Runtime& runtime, std::string gateway_base_url,
                         std::span<const std::string> allowed_gateways, BrowserOpener opener,
                         LoginCompletion completion,
                         std::chrono::milliseconds overall_timeout = kOverallTimeout);

}  // namespace orvia::login
