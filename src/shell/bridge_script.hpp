#pragma once

#include <string>
#include <string_view>

namespace orvia::shell {

// The page-side half of the bridge: defines `__DESKTOP_BRIDGE__` in the main frame. Every message
// carries `token`, a per-launch secret that only this script knows, so a message posted by a frame
// the script was not injected into is recognised and refused.
std::string bridge_script(std::string_view handler_name, std::string_view token);

// Script evaluated in the page to hand it a native event.
std::string emit_script(std::string_view event_json, std::string_view payload_json);

// Script evaluated in the page to push one message to a call's channel.
std::string deliver_script(std::string_view channel_json, std::string_view message_json, bool last);

}  // namespace orvia::shell
