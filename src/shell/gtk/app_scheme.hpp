#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

#include "shell/window_shell.hpp"

namespace orvia::shell::gtk {

// Registers the app-private scheme on `context`, answered by `serve`. The scheme is secure and
// CORS-enabled; it is never marked local, because module scripts then fail to load.
void register_app_scheme(WebKitWebContext* context, const std::string& scheme,
                         const std::function<Asset(std::string_view)>* serve);

}  // namespace orvia::shell::gtk
