#pragma once

#include <string>
#include <string_view>

namespace orvia::gateway::connections {

struct ConnectRequest {
  std::string provider;
  std::string label;
  std::string person;
  std::string ticket;
  std::string return_to;  // empty when the studio opened the page in the system browser
};

// The provider's sign-in stand-in: "Allow" and "Deny", posting back to /connect/<provider> with the
// ticket and the return address.
std::string connect_page(const ConnectRequest& request);

// Navigates to a studio page (checked by the caller) at once, with a link for when it does not.
std::string return_page(std::string_view address);

// The end of a flow that has nowhere to return to (opened from the desktop), or a refusal.
std::string connect_result_page(std::string_view title, std::string_view text);

}  // namespace orvia::gateway::connections
