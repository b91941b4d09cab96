/*
 * Receives the page's messages and turns them into calls. A message must be a string, come while
 * the view shows the app origin, and hold the right token and a name; otherwise it is rejected. An
 * accepted one goes to on_call with a responder, which may answer at once or later from another
 * thread. Replies are sent on the main thread as a JSON envelope.
 */
#include "shell/gtk/bridge_transport.hpp"

#include <string_view>
#include <utility>

namespace orvia::shell::gtk {
namespace {

bool on_app_origin(const BridgeTransport& transport) {
  const char* uri = webkit_web_view_get_uri(transport.view);
  if (uri == nullptr) return false;
  const std::string_view page(uri);
  return page.starts_with(transport.origin) && page.size() > transport.origin.size() &&
         page[transport.origin.size()] == '/';
}

// Takes ownership of one reference to `reply` and `context`.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, bool ok,
                const std::string& json) {
  // `json` must already be serialised, since it is pasted in: 5 becomes {"ok":true,"value":5}.
  std::string envelope = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
  envelope.append(json).push_back('}');
  JSCValue* value = jsc_value_new_string(context, envelope.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  g_object_unref(context);
  webkit_script_message_reply_unref(reply);
}

Responder make_responder(BridgeTransport* transport, WebKitScriptMessageReply* reply,
                         JSCContext* context) {
  // These references keep the reply and context alive until an answer comes. send_reply releases
  // them, so the function below may run only once.
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  // Holds the post function, not the transport: a sign-in may settle after the view is gone.
  return Responder([post = transport->post, reply, context](bool ok, std::string json) {
    // Synchronous commands answer on the main thread at once; others hop onto it.
    if (g_main_context_is_owner(g_main_context_default())) {
      send_reply(reply, context, ok, json);
    } else {
      post([reply, context, ok, json = std::move(json)] { send_reply(reply, context, ok, json); });
    }
  });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* transport = static_cast<BridgeTransport*>(data);
  // Made before the checks, so that a refusal also settles the page's promise.
  Responder responder = make_responder(transport, reply, jsc_value_get_context(value));

  if (!jsc_value_is_string(value) || !on_app_origin(*transport)) {
    responder.reject("refused: the caller is not the application page");
    // TRUE tells WebKit the message is handled and that the reply may come later.
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  // With exceptions off, malformed text gives a discarded value, which fails is_object() below.
  Json message = Json::parse(text, nullptr, false);
  g_free(text);

  // is_object() must come first, because value() throws on other types.
  const bool trusted = message.is_object() && message.value("token", Json()).is_string() &&
                       message["token"].get_ref<const std::string&>() == transport->token;
  if (!trusted || !message.value("name", Json()).is_string()) {
    responder.reject("refused: the caller is not the application page");
    return TRUE;
  }

  Call call{
      .name = message["name"].get<std::string>(),
      .args = message.value("args", Json::object()),
      .channel = std::nullopt,
      .respond = std::move(responder),
  };
  // The page sends null when the call has no channel; call.channel then stays empty.
  if (const auto channel = message.value("channel", Json()); channel.is_string()) {
    call.channel = channel.get<std::string>();
  }
  transport->on_call(std::move(call));
  return TRUE;
}

}  // namespace

void install_bridge(WebKitUserContentManager* manager, BridgeTransport* transport) {
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kBridgeHandlerName, nullptr);
  // The handler name is the signal's detail, so messages for other handlers do not arrive here.
  const std::string signal =
      std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), transport);
}

}  // namespace orvia::shell::gtk
