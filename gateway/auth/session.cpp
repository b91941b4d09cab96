#include "auth/session.h"

#include "auth/jwt.h"
#include "auth/secrets.h"

namespace orvia::gateway::auth {

std::optional<std::string> bearer_token(const http::Request& req) {
  const auto header = req.get_header_value("Authorization");
  constexpr std::string_view kScheme = "Bearer ";
  if (!header.starts_with(kScheme) || header.size() == kScheme.size()) return std::nullopt;
  return header.substr(kScheme.size());
}

std::expected<Identity, std::string> identity_for_token(Context& ctx, std::string_view token) {
  auto claims = verify_token(token, ctx.signing_key, unix_seconds(ctx.config.clock));
  if (!claims) return std::unexpected(claims.error());
  auto guard = ctx.db.lock();
  // The row is read on each call, so deactivating a person or changing studio_admin takes effect
  // while their token is still unexpired.
  auto person =
      ctx.db.prepare("SELECT display_name, studio_admin FROM people WHERE oid = ? AND active = 1");
  person.bind(1, claims->oid);
  if (!person.step()) return std::unexpected("unknown or inactive account");
  return Identity{claims->oid, person.text(0), person.integer(1) != 0};
}

std::expected<std::optional<Identity>, std::string> authenticate(Context& ctx,
                                                                 const http::Request& req) {
  if (!req.has_header("Authorization")) return std::optional<Identity>();
  const auto token = bearer_token(req);
  if (!token) return std::unexpected("unsupported authorization scheme");
  auto identity = identity_for_token(ctx, *token);
  if (!identity) return std::unexpected(identity.error());
  return std::optional<Identity>(std::move(*identity));
}

std::string load_or_create_signing_key(store::Database& db) {
  // The guard spans both the lookup and the insert, so the check for an existing key and its
  // creation form one step.
  auto guard = db.lock();
  {
    auto existing = db.prepare("SELECT value FROM settings WHERE name = 'signing_key'");
    if (existing.step()) return existing.text(0);
  }
  // 256 random bits, kept in their text form so the column stays printable.
  const std::string key = random_token(32);
  db.prepare("INSERT INTO settings (name, value) VALUES ('signing_key', ?)").bind(1, key).run();
  return key;
}

}  // namespace orvia::gateway::auth
