#pragma once

#include <expected>
#include <optional>
#include <string>

#include "context.h"
#include "http/message.h"

namespace orvia::gateway::auth {

struct Identity {
  std::string oid;
  std::string name;
  bool admin = false;
};

// The signed-in person behind the request's bearer token: nothing when the request carries no
// Authorization header, an error when it carries one that is not a valid, unexpired token of an
// active person.
std::expected<std::optional<Identity>, std::string> authenticate(Context& ctx,
                                                                 const http::Request& req);

// The person a bearer token was issued for, when the token is valid now.
std::expected<Identity, std::string> identity_for_token(Context& ctx, std::string_view token);

// The token of an "Authorization: Bearer <token>" header; nothing for any other form.
std::optional<std::string> bearer_token(const http::Request& req);

// Loads the signing key, creating it on first start; it never leaves the database.
std::string load_or_create_signing_key(store::Database& db);

}  // namespace orvia::gateway::auth
