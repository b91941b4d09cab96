#include "connections/connect_ticket.h"

#include "auth/jwt.h"
#include "connections/derived_key.h"

namespace orvia::gateway::connections {

namespace {

std::string ticket_key(std::string_view signing_key, std::string_view provider) {
  return derived_key(signing_key, "connect-ticket:" + std::string(provider));
}

}  // namespace

std::string issue_connect_ticket(std::string_view signing_key, std::string_view provider,
                                 const std::string& oid, std::int64_t now) {
  return auth::sign_token({oid, "", now, now + kConnectTicketSeconds},
                          ticket_key(signing_key, provider));
}

std::expected<std::string, std::string> verify_connect_ticket(std::string_view signing_key,
                                                              std::string_view provider,
                                                              std::string_view ticket,
                                                              std::int64_t now) {
  auto claims = auth::verify_token(ticket, ticket_key(signing_key, provider), now);
  if (!claims) return std::unexpected(claims.error());
  return claims->oid;
}

}  // namespace orvia::gateway::connections
