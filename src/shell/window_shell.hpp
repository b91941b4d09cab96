#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/responder.hpp"
#include "shell/trusted_origin.hpp"

// The window-shell interface: everything the program needs from a native window with a system web
// view. Each platform backend (gtk/ on Linux) implements it; nothing outside a backend touches the
// toolkit directly.
namespace orvia::shell {

using Json = nlohmann::ordered_json;
using Header = std::pair<std::string, std::string>;

// An answer of the app-private scheme.
struct Asset {
  int status = 200;
  std::string body;
  std::string mime;
  std::vector<Header> headers;
};

// One page call arriving through the bridge. `channel` names a page-side stream the native side
// may push messages to while the call runs (streamed HTTP bodies).
struct Call {
  std::string name;
  Json args;
  std::optional<std::string> channel;
  Responder respond;
};

enum class MenuRole {
  custom,
  separator,
  about,
  quit,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
  minimize,
  close_window,
};

struct MenuItem {
  MenuRole role = MenuRole::custom;
  std::string id;
  std::string label;
  std::string accelerator;  // "CmdOrCtrl+," style; empty for none
  bool enabled = true;
  std::vector<MenuItem> submenu;

  bool is_submenu() const { return !submenu.empty(); }
};

// Window looks that only the macOS backend draws; kept as data so the values travel with the
// window settings.
struct MacWindowStyle {
  bool overlay_title_bar = true;
  bool hidden_title = true;
  int traffic_light_x = 19;
  int traffic_light_y = 24;
  std::string effect_material = "sidebar";
  std::string effect_state = "active";
  int effect_radius = 10;
};

struct WindowOptions {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  std::string url;  // path on the app origin, e.g. "index.html"
  bool decorations = true;
  bool resizable = true;
  MacWindowStyle mac;
};

struct ShellOptions {
  std::string application_id;
  std::string application_name;
  std::string version;
  std::string scheme;  // app-private scheme, e.g. "orvia"
  std::string host;    // e.g. "localhost"
  WindowOptions window;
  // Injected at document start into the main frame only, in this order, before the page's own
  // scripts. The bridge itself is always injected first by the backend.
  std::vector<std::string> page_scripts;
  bool automation = false;
  // The local gateway's hosted-apps origin with its test authority; none in other profiles.
  std::optional<TrustedOrigin> trusted_origin;

  std::string origin() const { return scheme + "://" + host; }
};

enum class Theme { light, dark };

class WindowShell;

struct ShellHooks {
  std::function<Asset(std::string_view path)> serve;
  std::function<void(Call)> on_call;
  std::function<void(std::string_view menu_id)> on_menu;
  // Runs once on the event-loop thread before the window opens; an error ends start-up.
  std::function<std::expected<void, std::string>(WindowShell&)> setup;
};

class WindowShell {
 public:
  virtual ~WindowShell() = default;

  // Runs the event loop until the application quits; returns the process exit status.
  virtual int run(const ShellOptions& options, ShellHooks hooks) = 0;

  // Main thread only (set-up hook).
  virtual void set_menu(std::vector<MenuItem> menu) = 0;

  // Safe from any thread.
  virtual void post(std::function<void()> task) = 0;
  virtual void emit(std::string_view event, const Json& payload) = 0;
  // `last` closes the channel on the page side.
  virtual void deliver(std::string_view channel, const Json& message, bool last) = 0;
  virtual void quit() = 0;

  // Main thread only.
  virtual void set_theme(std::optional<Theme> theme) = 0;
  virtual void start_dragging() = 0;
  virtual void toggle_maximize() = 0;
};

// The backend of the platform this binary is built for.
std::unique_ptr<WindowShell> make_window_shell();

}  // namespace orvia::shell
