#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace orvia::gateway::connections {

inline constexpr std::int64_t kConnectTicketSeconds = 600;

// The connect page is opened by a plain navigation (on the desktop in the system browser), which
// carries no bearer token: the connect URL names the person with a short-lived ticket instead. It
// is signed with a key derived per provider, so it starts the connect flow of that one provider for
// that one person and is never accepted as a session token.
std::string issue_connect_ticket(std::string_view signing_key, std::string_view provider,
                                 const std::string& oid, std::int64_t now);

// The person's oid, when the ticket was issued for this provider and has not expired.
std::expected<std::string, std::string> verify_connect_ticket(std::string_view signing_key,
                                                              std::string_view provider,
                                                              std::string_view ticket,
                                                              std::int64_t now);

}  // namespace orvia::gateway::connections
