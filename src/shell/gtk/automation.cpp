/*
 * Answers WebDriver sessions for a web context. When a session starts, it is told the
 * application's name and version, and its request for a web view is connected to a handler that
 * returns the existing one.
 */
#include "shell/gtk/automation.hpp"

#include <cstdio>

namespace orvia::shell::gtk {
namespace {

struct AutomationTarget {
  WebKitWebView** view;
  std::string name;
  std::string version;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  // Read through the pointer at request time, so the view may be created after allow_automation is
  // called.
  return *static_cast<AutomationTarget*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto* target = static_cast<AutomationTarget*>(data);
  // Parts that are not parsed stay 0: "1.4" is reported as 1.4.0.
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(target->version.c_str(), "%u.%u.%u", &major, &minor, &micro);

  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, target->name.c_str());
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);

  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView** view, const std::string& name,
                      const std::string& version) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // The signal connection owns the target and deletes it when the closure goes away.
  g_signal_connect_data(
      context, "automation-started", G_CALLBACK(on_automation_started),
      new AutomationTarget{view, name, version},
      [](gpointer data, GClosure*) { delete static_cast<AutomationTarget*>(data); },
      GConnectFlags(0));
}

}  // namespace orvia::shell::gtk
