#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orvia::shell::gtk {

// Lets a WebDriver session drive the main view: the session's `create-web-view` is answered with
// `*view`, and the application name becomes the session's `browserName`. `view` must outlive
// the context.
void allow_automation(WebKitWebContext* context, WebKitWebView** view, const std::string& name,
                      const std::string& version);

}  // namespace orvia::shell::gtk
