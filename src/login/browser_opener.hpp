#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::login {

// Opens a URL in the user's browser without waiting for it; the error is a description of why no
// browser could be started.
using BrowserOpener = std::function<std::expected<void, std::string>(const std::string& url)>;

// The argument vectors to try, in order: each command of the colon-separated `browser_variable`
// (split on spaces; a "%s" argument becomes the URL, otherwise the URL is appended), then xdg-open.
std::vector<std::vector<std::string>> browser_command_lines(std::string_view browser_variable,
                                                            const std::string& url);

// Starts the first command of browser_command_lines(getenv("BROWSER"), url) that can be started.
// No shell is involved, so the URL is never interpreted; the child is reaped in the background.
std::expected<void, std::string> open_in_system_browser(const std::string& url);

}  // namespace orvia::login
