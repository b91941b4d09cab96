#include <array>

#include "permissions.hpp"

namespace orvia::permissions {
namespace {

using namespace std::string_view_literals;

// Exactly the commands the shell has a handler for: a granted command without one would only
// ever answer "not found". Events need no native call (the bridge delivers them to the page's
// own listeners), and a response body streams on the fetch call itself.
constexpr std::array kApp{"version"sv, "name"sv, "identifier"sv, "supports_multiple_windows"sv};
// Only to URLs of the HTTP scope (checked per call).
constexpr std::array kHttp{"fetch"sv, "fetch_cancel"sv};
// Opening URLs only: no opening of paths, no revealing of files; https:// only.
constexpr std::array kOpener{"open_url"sv};
// Relaunch only; the page may not end the process.
constexpr std::array kProcess{"restart"sv};
// The updater downloads and installs in one call.
constexpr std::array kUpdater{"check"sv, "download_and_install"sv};
// Theme, drag and the title bar's maximise toggle.
constexpr std::array kWindow{"set_theme"sv, "start_dragging"sv, "internal_toggle_maximize"sv};

constexpr auto kPermissionSet = std::to_array<ServicePermissions>({
    {"app", kApp},
    {"http", kHttp},
    {"opener", kOpener},
    {"process", kProcess},
    {"updater", kUpdater},
    {"window", kWindow},
});

}  // namespace

std::span<const ServicePermissions> permission_set() { return kPermissionSet; }

}  // namespace orvia::permissions
