#pragma once

#include <webkit2/webkit2.h>

#include "shell/trusted_origin.hpp"

namespace orvia::shell::gtk {

// Lets the view's loads from `trusted.origin` through when the certificate they present verifies
// against that origin's authority: WebKit reports each refused resource; once its chain checks out,
// the certificate is allowed for that host and the page is loaded again, once per certificate.
// Every other host, and a chain from any other authority, keeps failing as before.
void trust_origin_loads(WebKitWebView* view, WebKitWebContext* context, TrustedOrigin trusted);

}  // namespace orvia::shell::gtk
