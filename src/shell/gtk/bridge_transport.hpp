#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/window_shell.hpp"

namespace orvia::shell::gtk {

// The page-to-native channel of one web view: a script message handler with reply. Only messages
// that carry the launch token and arrive while the view shows the app origin are dispatched.
struct BridgeTransport {
  WebKitWebView* view = nullptr;
  std::string token;
  std::string origin;  // e.g. "orvia://localhost"
  std::function<void(Call)> on_call;
  std::function<void(std::function<void()>)> post;
};

inline constexpr const char* kBridgeHandlerName = "orviaBridge";

// `transport` must outlive the content manager.
void install_bridge(WebKitUserContentManager* manager, BridgeTransport* transport);

}  // namespace orvia::shell::gtk
