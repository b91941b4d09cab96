/*
 * Opens links in the system browser, in two halves that meet at the `opener|open_url` command. The
 * injected script catches clicks in the page and invokes the command, whose native handler answers
 * null or the opener's error.
 */
#include "bridge/errors.hpp"
#include "bridge/services/page_services.hpp"
#include "login/browser_opener.hpp"

namespace orvia::services {

void add_opener_service(StockServices& services) {
  services.emplace("opener|open_url", [](const shell::Call& call) {
    const auto url = call.args.find("url");
    if (url == call.args.end() || !url->is_string()) {
      call.respond.reject(argument_error(call.name, "url"));
      return;
    }
    if (auto opened = login::open_in_system_browser(url->get<std::string>()); !opened) {
      call.respond.reject(opened.error());
      return;
    }
    call.respond.resolve(nullptr);
  });
}

// Listens on `window` in the bubbling phase, so handlers on the link itself run first and can keep
// the click by preventing its default. The default is cancelled only after the scheme check, which
// leaves links with other schemes to the web view.
std::string link_interception_script() {
  return R"js((() => {
  "use strict";
  const opened = new Set(["http:", "https:", "mailto:", "tel:"]);
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node instanceof Element && node.tagName === "A");
    if (!anchor || !anchor.hasAttribute("href")) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href, document.baseURI);
    } catch {
      return;
    }
    if (!opened.has(url.protocol)) return;
    event.preventDefault();
    window.__DESKTOP_BRIDGE__.invoke("opener|open_url", { url: url.href }).catch((error) => {
      console.warn("the link could not be opened:", error);
    });
  });
})();
)js";
}

}  // namespace orvia::services
