/*
 * Builds the JavaScript that links the page to native code. One script is injected to define the
 * bridge; the other two are evaluated later and call into it, to hand over an event or one message
 * of a channel. Values reach the scripts as JSON text pasted into the source, which makes them
 * valid JavaScript literals.
 */
#include "shell/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace orvia::shell {
namespace {

// The built-ins that invoke relies on are captured up front, so page code that replaces them later
// does not change how calls are sent. A call with an onMessage option gets a channel id made of a
// per-load prefix and a counter. Its channel is dropped when the call fails, but outlives a
// successful reply until a message arrives marked last. That entry is removed before the callback
// runs, so a throwing callback cannot leave it behind.
constexpr std::string_view kBridge = R"js((() => {
  "use strict";
  const handler = window.webkit.messageHandlers[HANDLER];
  const postMessage = handler.postMessage;
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const token = TOKEN;
  const channels = new Map();
  const listeners = new Map();
  const channelPrefix = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}-`;
  let channelCount = 0;

  const invoke = (name, args, options) => {
    let channel = null;
    if (options && typeof options.onMessage === "function") {
      channelCount += 1;
      channel = channelPrefix + channelCount;
      channels.set(channel, options.onMessage);
    }
    const drop = () => {
      if (channel !== null) channels.delete(channel);
    };
    let text;
    try {
      text = stringify({ token, name: String(name), args: args ?? {}, channel });
    } catch (error) {
      drop();
      return Promise.reject(String(error));
    }
    return apply(postMessage, handler, [text]).then(
      (reply) => {
        const answer = parse(reply);
        if (answer.ok) return answer.value;
        drop();
        throw answer.error;
      },
      (error) => {
        drop();
        throw String(error && error.message ? error.message : error);
      },
    );
  };

  const listen = (event, callback) => {
    let set = listeners.get(event);
    if (!set) {
      set = new Set();
      listeners.set(event, set);
    }
    const entry = (payload) => callback({ event, payload });
    set.add(entry);
    return () => set.delete(entry);
  };

  const receiveEvent = (event, payload) => {
    for (const entry of listeners.get(event) ?? []) {
      try {
        entry(payload);
      } catch (error) {
        console.error(error);
      }
    }
  };

  const receiveMessage = (channel, message, last) => {
    const onMessage = channels.get(channel);
    if (last) channels.delete(channel);
    if (onMessage) onMessage(message);
  };

  Object.defineProperty(window, "__DESKTOP_BRIDGE__", {
    value: Object.freeze({ invoke, listen, __event: receiveEvent, __message: receiveMessage }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)js";

// Replaces the first occurrence only. The marker must be present, because text.replace throws on
// npos.
void replace(std::string& text, std::string_view marker, std::string_view value) {
  text.replace(text.find(marker), marker.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view handler_name, std::string_view token) {
  std::string script(kBridge);
  // dump() adds the quotes and escapes, so the marker becomes a complete string literal. The
  // handler name goes in first and must not contain TOKEN, which is searched for next.
  replace(script, "HANDLER", nlohmann::json(std::string(handler_name)).dump());
  replace(script, "TOKEN", nlohmann::json(std::string(token)).dump());
  return script;
}

// Both arguments must already be JSON. The && guard makes the script do nothing in a page where
// the bridge is not defined.
std::string emit_script(std::string_view event_json, std::string_view payload_json) {
  std::string script = "window.__DESKTOP_BRIDGE__ && window.__DESKTOP_BRIDGE__.__event(";
  script.append(event_json).append(", ").append(payload_json).append(");");
  return script;
}

std::string deliver_script(std::string_view channel_json, std::string_view message_json,
                           bool last) {
  std::string script = "window.__DESKTOP_BRIDGE__ && window.__DESKTOP_BRIDGE__.__message(";
  script.append(channel_json).append(", ").append(message_json);
  // A true flag makes the page forget the channel.
  script.append(last ? ", true);" : ", false);");
  return script;
}

}  // namespace orvia::shell
