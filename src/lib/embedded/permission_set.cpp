#include <array>

#include "permissions.hpp"

namespace orvia::permissions {
namespace {

using namespace std::string_view_literals;

constexpr std::array kApp{"version"sv,           "name"sv,           "identifier"sv,
                          "bundle_type"sv,       "shell_version"sv,  "supports_multiple_windows"sv,
                          "register_listener"sv, "remove_listener"sv};
constexpr std::array kEvent{"listen"sv, "unlisten"sv, "emit"sv, "emit_to"sv};
// Only to URLs of the HTTP scope (checked per call).
constexpr std::array kHttp{"fetch"sv, "fetch_read_body"sv, "fetch_cancel"sv};
// Opening URLs only: no opening of paths, no revealing of files; https:// only.
constexpr std::array kOpener{"open_url"sv};
// Relaunch only; the page may not end the process.
constexpr std::array kProcess{"restart"sv};
constexpr std::array kUpdater{"check"sv, "download"sv, "install"sv, "download_and_install"sv};
// The read-only queries, plus theme, drag and the title bar's maximise toggle.
constexpr std::array kWindow{"inner_size"sv,
                             "outer_size"sv,
                             "inner_position"sv,
                             "outer_position"sv,
                             "current_monitor"sv,
                             "primary_monitor"sv,
                             "available_monitors"sv,
                             "is_fullscreen"sv,
                             "is_minimized"sv,
                             "is_maximized"sv,
                             "is_focused"sv,
                             "is_decorated"sv,
                             "is_resizable"sv,
                             "is_visible"sv,
                             "title"sv,
                             "theme"sv,
                             "scale_factor"sv,
                             "set_theme"sv,
                             "start_dragging"sv,
                             "internal_toggle_maximize"sv};
constexpr std::array kWebview{"get_all_webviews"sv, "webview_position"sv, "webview_size"sv,
                              "internal_toggle_devtools"sv};
// The remaining services get read-only or housekeeping calls only: nothing that creates
// native UI, touches files or changes a tray.
constexpr std::array kMenu{"items"sv, "get"sv, "text"sv, "is_enabled"sv, "is_checked"sv};
constexpr std::array kPath{"resolve_directory"sv, "resolve"sv, "normalize"sv, "join"sv,
                           "dirname"sv,           "extname"sv, "basename"sv,  "is_absolute"sv};
constexpr std::array kImage{"size"sv, "rgba"sv};
constexpr std::array kResources{"close"sv};
constexpr std::array kTray{"get_by_id"sv};

constexpr auto kPermissionSet = std::to_array<ServicePermissions>({
    {"app", kApp},
    {"event", kEvent},
    {"http", kHttp},
    {"opener", kOpener},
    {"process", kProcess},
    {"updater", kUpdater},
    {"window", kWindow},
    {"webview", kWebview},
    {"menu", kMenu},
    {"path", kPath},
    {"image", kImage},
    {"resources", kResources},
    {"tray", kTray},
});

}  // namespace

std::span<const ServicePermissions> permission_set() { return kPermissionSet; }

}  // namespace orvia::permissions
