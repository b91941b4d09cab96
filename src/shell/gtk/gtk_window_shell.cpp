/*
 * Runs the app as one GTK window around one WebKit view. run() creates the view and starts loading
 * the page before the application object exists; activation then calls the setup hook and builds
 * the window around that view. Scripts for the page and quit requests go through post() to the
 * main loop, so other threads may issue them. The theme, dragging and maximizing methods call GTK
 * directly and belong on the main thread.
 */
#include "shell/gtk/gtk_window_shell.hpp"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "shell/bridge_script.hpp"
#include "shell/gtk/app_scheme.hpp"
#include "shell/gtk/automation.hpp"
#include "shell/gtk/bridge_transport.hpp"
#include "shell/gtk/cpu_painting.hpp"
#include "shell/gtk/menu_bar.hpp"
#include "shell/gtk/trusted_origin_loads.hpp"

namespace orvia::shell::gtk {
namespace {

// Returned when GTK cannot open the display and when the setup hook fails.
constexpr int kStartupFailure = 101;

// Turns 16 random bytes into 32 hex digits; the buffer has a 33rd char for the terminating null.
// sodium_init returns 1 when already initialised, so only a negative value is a failure, and then
// the process aborts rather than run with a predictable token.
std::string random_token() {
  if (sodium_init() < 0) {
    std::fputs("orvia-studio: no source of random bytes\n", stderr);
    std::abort();
  }
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

// g_build_filename allocates its result, which is copied and then released with g_free.
std::string app_directory(const char* base, const std::string& application_id) {
  char* path = g_build_filename(base, application_id.c_str(), nullptr);
  std::string result(path);
  g_free(path);
  return result;
}

// Runs a posted task once: G_SOURCE_REMOVE drops the source, whose destroy callback, set in
// post(), deletes the function.
gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void add_main_frame_script(WebKitUserContentManager* manager, const std::string& source,
                           const std::string& origin) {
  // Injection is limited to the app origin; the bridge also checks the origin per message.
  const std::string pattern = origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

// CPU painting is decided here because it sets environment variables that the web process
// inherits, so they must be in place before run() creates the view.
GtkWindowShell::GtkWindowShell() : token_(random_token()), software_gl_(prepare_cpu_painting()) {}

// The pointers may still be null: run() can return before creating the context or the application,
// and there may have been no button press.
GtkWindowShell::~GtkWindowShell() {
  if (last_press_ != nullptr) gdk_event_free(last_press_);
  if (context_ != nullptr) g_object_unref(context_);
  if (app_ != nullptr) g_object_unref(app_);
}

int GtkWindowShell::run(const ShellOptions& options, ShellHooks hooks) {
  // The scheme handler and the menu targets receive pointers into options_ and hooks_, so both
  // must stay in place while the view and window live.
  options_ = options;
  hooks_ = std::move(hooks);
  // GTK is initialised explicitly because the view is created before the GtkApplication, which
  // would otherwise do it at its own start-up.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("orvia-studio: cannot open the display (GTK failed to initialise)\n", stderr);
    return kStartupFailure;
  }
  // Must be read before set_theme() first overwrites the same property; it is the value restored
  // when no theme is chosen.
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               &system_prefers_dark_, nullptr);

  // The web process is the slowest part of start-up: launch it before the application is built.
  create_web_view();
  webkit_web_view_load_uri(view_, (options_.origin() + "/" + options_.window.url).c_str());

  // Non-unique: every launch is an instance of its own, as a WebDriver session and a relaunch need.
  app_ = gtk_application_new(options_.application_id.c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
  const int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  // g_application_quit carries no status, so a failed setup leaves its code in exit_status_, which
  // takes precedence.
  return exit_status_ != 0 ? exit_status_ : status;
}

void GtkWindowShell::on_activate(GtkApplication*, gpointer self) {
  static_cast<GtkWindowShell*>(self)->activate();
}

void GtkWindowShell::activate() {
  // Activation can be signalled more than once; a later one only raises the existing window.
  if (window_ != nullptr) {
    gtk_window_present(GTK_WINDOW(window_));
    return;
  }
  // Setup runs before the window is built, so a menu it passes to set_menu() still gets into the
  // menu bar.
  if (hooks_.setup) {
    if (auto ready = hooks_.setup(*this); !ready) {
      std::fprintf(stderr, "orvia-studio: start-up failed: %s\n", ready.error().c_str());
      exit_status_ = kStartupFailure;
      g_application_quit(G_APPLICATION(app_));
      return;
    }
  }

  window_ = gtk_application_window_new(app_);
  // Clearing the pointer lets start_dragging() and toggle_maximize() return early once the window
  // is gone.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<GtkWindowShell*>(self)->window_ = nullptr;
                   }),
                   this);
  gtk_window_set_title(GTK_WINDOW(window_), options_.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), options_.window.width, options_.window.height);
  gtk_window_set_decorated(GTK_WINDOW(window_), options_.window.decorations);
  gtk_window_set_resizable(GTK_WINDOW(window_), options_.window.resizable);

  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window_), accelerators);
  auto* targets = new MenuTargets{app_, GTK_WINDOW(window_), view_, &options_, &hooks_.on_menu};
  // The window owns the targets and deletes them when it is finalised, so they stay valid for menu
  // items during its life.
  g_object_set_data_full(G_OBJECT(window_), "orvia-menu-targets", targets,
                         [](gpointer data) { delete static_cast<MenuTargets*>(data); });

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (!menu_.empty()) {
    gtk_box_pack_start(GTK_BOX(box), build_menu_bar(menu_, accelerators, targets), FALSE, FALSE, 0);
  }
  // The window holds its own reference to the group, so the creating one can go once the menu bar
  // is built.
  g_object_unref(accelerators);
  // The view expands into all remaining space, while the menu bar above keeps its natural height.
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);

  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// Builds from the outside in: data directories, context, content manager, view. The scheme and the
// scripts must be registered before run() loads the first page.
void GtkWindowShell::create_web_view() {
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", app_directory(g_get_user_data_dir(), options_.application_id).c_str(),
      "base-cache-directory",
      app_directory(g_get_user_cache_dir(), options_.application_id).c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  // The app's own documents come from memory: a browser-sized memory cache only holds idle copies.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  register_app_scheme(context_, options_.scheme, &hooks_.serve);
  if (options_.automation) {
    // Takes the address of view_ because the view does not exist yet; it is filled in further
    // down.
    allow_automation(context_, &view_, options_.application_name, options_.version);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The view needs the content manager at construction, so the transport starts with a null view
  // and gets it afterwards. The manager owns the transport, which therefore lives as long as the
  // handler installed on it.
  auto* transport = new BridgeTransport{
      .view = nullptr,
      .token = token_,
      .origin = options_.origin(),
      .on_call = hooks_.on_call,
      .post = [this](std::function<void()> task) { post(std::move(task)); },
  };
  g_object_set_data_full(G_OBJECT(content), "orvia-bridge", transport,
                         [](gpointer data) { delete static_cast<BridgeTransport*>(data); });
  install_bridge(content, transport);
  // Script and transport must hold the same token, or the page's own messages would be refused.
  add_main_frame_script(content, bridge_script(kBridgeHandlerName, token_), options_.origin());
  for (const std::string& script : options_.page_scripts) {
    add_main_frame_script(content, script, options_.origin());
  }
  // Painted on the CPU, whatever lies under changing content is painted again with every frame (the
  // chat's moving water kept the web process at ~90% of a core while idle): the page is told and
  // leaves such decorations out.
  if (software_gl_) {
    add_main_frame_script(content, "document.documentElement.setAttribute('data-no-gpu', '');",
                          options_.origin());
  }

  // These properties can be set only at construction, hence g_object_new rather than later
  // setters.
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                   "is-controlled-by-automation", options_.automation, nullptr));
  g_object_unref(content);
  transport->view = view_;
  if (software_gl_) paint_uncomposited(view_);
  if (options_.trusted_origin) trust_origin_loads(view_, context_, *options_.trusted_origin);

  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  // Evaluations posted from other threads may still arrive once the view is gone.
  g_signal_connect(view_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<GtkWindowShell*>(self)->view_ = nullptr;
                   }),
                   this);
}

// GTK's event is valid only during the handler, so a copy of the latest press is kept for
// start_dragging(). Returning FALSE lets the press continue to the page.
gboolean GtkWindowShell::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* shell = static_cast<GtkWindowShell*>(self);
  if (shell->last_press_ != nullptr) gdk_event_free(shell->last_press_);
  shell->last_press_ = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  return FALSE;
}

// The page closing itself, as with window.close(), ends the application.
void GtkWindowShell::on_view_close(WebKitWebView*, gpointer self) {
  static_cast<GtkWindowShell*>(self)->quit();
}

// The menu is read once, when activate() builds the window, so it has to be set before then.
void GtkWindowShell::set_menu(std::vector<MenuItem> menu) { menu_ = std::move(menu); }

// Queues a task for the main loop and may be called from any thread. Tasks share one priority and
// so run in the order queued; the default priority keeps them from waiting behind idle work. The
// destroy callback frees the function even if its source is removed unrun.
void GtkWindowShell::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                  [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The view is checked when the task runs, not when it is posted, because it may be destroyed in
// between; the script is then dropped. The result of the evaluation is ignored.
void GtkWindowShell::evaluate(std::string script) {
  post([this, script = std::move(script)] {
    if (view_ == nullptr) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

// Dumping the name as JSON gives a quoted, escaped literal for the script. Invalid UTF-8 in the
// payload is replaced instead of making dump throw; the name uses the strict default and must be
// valid.
void GtkWindowShell::emit(std::string_view event, const Json& payload) {
  evaluate(emit_script(Json(std::string(event)).dump(),
                       payload.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

// Encodes like emit(). Because post() keeps its order, a message sent last from a thread is also
// evaluated last.
void GtkWindowShell::deliver(std::string_view channel, const Json& message, bool last) {
  evaluate(deliver_script(Json(std::string(channel)).dump(),
                          message.dump(-1, ' ', false, Json::error_handler_t::replace), last));
}

// Posting lets the calling handler finish first, and a request made before the main loop starts
// waits until app_ exists.
void GtkWindowShell::quit() {
  post([this] { g_application_quit(G_APPLICATION(app_)); });
}

// Without a chosen theme, the preference read at start-up applies again.
void GtkWindowShell::set_theme(std::optional<Theme> theme) {
  const gboolean dark = theme ? *theme == Theme::dark : system_prefers_dark_;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

// The move begins from the recorded press, since the window manager needs its button, root
// position and time. Without a window or an earlier press there is nothing to drag.
void GtkWindowShell::start_dragging() {
  if (window_ == nullptr || last_press_ == nullptr) return;
  const auto& press = last_press_->button;
  gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(press.button),
                             static_cast<gint>(press.x_root), static_cast<gint>(press.y_root),
                             press.time);
}

void GtkWindowShell::toggle_maximize() {
  if (window_ == nullptr) return;
  // Asks GTK for the state instead of tracking it, so changes made through the window manager
  // count too.
  if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
    gtk_window_unmaximize(GTK_WINDOW(window_));
  } else {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
}

}  // namespace orvia::shell::gtk

namespace orvia::shell {

// Construction already changes the process environment, so call this before other threads start.
std::unique_ptr<WindowShell> make_window_shell() { return std::make_unique<gtk::GtkWindowShell>(); }

}  // namespace orvia::shell
