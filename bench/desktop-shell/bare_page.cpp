// A bare WebKitGTK window: the floor the desktop shell is measured against. It serves one page and
// one asset from a custom scheme, answers an echo message handler, and, once the page has loaded,
// runs the same measuring script the benchmark runs in the app and prints its JSON result. With
// --automation first it also lets a WebDriver session drive it, as the benchmarked app is driven.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "shell/gtk/automation.hpp"
#include "shell/gtk/cpu_painting.hpp"

namespace {

struct Files {
  std::string page;
  std::string asset;
};

std::string read_file(const char* path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, nullptr)) return {};
  std::string text(contents, length);
  g_free(contents);
  return text;
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* files = static_cast<Files*>(data);
  const bool asset = g_str_equal(webkit_uri_scheme_request_get_path(request), "/asset.js");
  const std::string& body = asset ? files->asset : files->page;
  GInputStream* stream = g_memory_input_stream_new_from_data(body.data(), body.size(), nullptr);
  webkit_uri_scheme_request_finish(request, stream, body.size(),
                                   asset ? "text/javascript" : "text/html");
  g_object_unref(stream);
}

gboolean echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
              gpointer) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

void print_result(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    std::fprintf(stderr, "bare page: %s\n", error->message);
    g_error_free(error);
    return;
  }
  char* json = jsc_value_to_string(value);
  std::printf("%s\n", json);
  std::fflush(stdout);
  g_free(json);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer script) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const auto* source = static_cast<std::string*>(script);
  webkit_web_view_call_async_javascript_function(view, source->c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, print_result, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const bool automation = argc == 5 && g_str_equal(argv[1], "--automation");
  if (argc != 4 && !automation) {
    std::fprintf(stderr, "usage: %s [--automation] PAGE.html ASSET.js MEASURE.js\n", argv[0]);
    return 2;
  }
  char** files_args = argv + (automation ? 2 : 1);
  // Where the app paints on the CPU (no GPU), so does its reference: the floor is the same engine
  // configured the same way.
  const bool cpu_painting = orvia::shell::gtk::prepare_cpu_painting();
  gtk_init(&argc, &argv);
  static Files files{read_file(files_args[0]), read_file(files_args[1])};
  // The body of an async function: the view awaits the promise it returns.
  static std::string measure =
      "return JSON.stringify(await (" + read_file(files_args[2]) +
      ")((value) => window.webkit.messageHandlers.echo.postMessage(value)));";

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  static WebKitWebView* automated_view = nullptr;
  if (automation) {
    orvia::shell::gtk::allow_automation(context, &automated_view, "orvia-bare-webkit-page",
                                        "1.0.0");
  }
  webkit_web_context_register_uri_scheme(context, "bare", serve, &files, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(echo), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                              content, "is-controlled-by-automation", automation, nullptr));
  automated_view = WEBKIT_WEB_VIEW(view);
  if (cpu_painting) orvia::shell::gtk::paint_uncomposited(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &measure);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
