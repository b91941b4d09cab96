/*
 * Signs a person in through the browser in three steps: a page lists the active people, the posted
 * choice is answered with a redirect carrying a one-time code, and the exchange turns that code
 * into a signed token. The login_codes table links the last two steps and holds only a digest of
 * each code. The return address is checked on both the page and the form. The routes are open to
 * anyone because the caller has no token yet.
 */
#include "auth/jwt.h"
#include "auth/redirect_rule.h"
#include "auth/secrets.h"
#include "auth/sign_in_page.h"
#include "feature_routes.h"
#include "http/responses.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

// A code issued at 1000 is stored with 1060 and is refused from 1060 on, since the exchange needs
// expires_at > now.
constexpr std::int64_t kCodeLifetimeSeconds = 60;

// Answers with a page and not a redirect, because the return address may be the very thing
// refused.
void refuse(Call& call, std::string_view reason) {
  call.res.status = 400;
  call.res.set_content(auth::refusal_page(reason), "text/html; charset=utf-8");
}

std::vector<auth::SignInChoice> active_people(store::Database& db) {
  auto guard = db.lock();
  auto query = db.prepare(
      "SELECT oid, display_name, department FROM people WHERE active = 1 ORDER BY display_name");
  std::vector<auth::SignInChoice> people;
  while (query.step()) people.push_back({query.text(0), query.text(1), query.text(2)});
  return people;
}

void show_sign_in(Call& call) {
  const auto redirect_uri = call.req.get_param_value("redirect_uri");
  if (auto allowed = auth::check_redirect_uri(redirect_uri, call.ctx.browser_port); !allowed) {
    return refuse(call, allowed.error());
  }
  call.res.set_header("Cache-Control", "no-store");
  call.res.set_content(auth::sign_in_page(redirect_uri, active_people(call.ctx.db)),
                       "text/html; charset=utf-8");
}

// Returns nothing for an unknown or inactive person. The lock covers both the check and the
// insert.
std::optional<std::string> issue_code(Context& ctx, const std::string& oid) {
  auto guard = ctx.db.lock();
  auto person = ctx.db.prepare("SELECT 1 FROM people WHERE oid = ? AND active = 1");
  if (!person.bind(1, oid).step()) return std::nullopt;
  const std::int64_t now = unix_seconds(ctx.config.clock);
  // Clears out old rows on each sign-in so the table does not keep growing. The `<=` mirrors the
  // `>` in exchange: no deleted row could still be redeemed.
  ctx.db.prepare("DELETE FROM login_codes WHERE expires_at <= ?").bind(1, now).run();
  const std::string code = auth::random_token();
  ctx.db.prepare("INSERT INTO login_codes (code_digest, oid, expires_at) VALUES (?, ?, ?)")
      .bind(1, auth::digest(code))
      .bind(2, oid)
      .bind(3, now + kCodeLifetimeSeconds)
      .run();
  return code;
}

void choose_person(Call& call) {
  // The form field is re-checked: the page that posted it is not trusted.
  const auto redirect_uri = call.req.get_param_value("redirect_uri");
  if (auto allowed = auth::check_redirect_uri(redirect_uri, call.ctx.browser_port); !allowed) {
    return refuse(call, allowed.error());
  }
  // Handled before oid is read, so declining creates no code. Status 303 makes the browser fetch
  // the return address with GET and not post the form again.
  if (call.req.has_param("deny")) {
    return call.res.set_redirect(
        auth::with_result_parameter(redirect_uri, "error", "access_denied"), 303);
  }
  const auto code = issue_code(call.ctx, call.req.get_param_value("oid"));
  if (!code) return refuse(call, "unknown or inactive account");
  call.res.set_header("Cache-Control", "no-store");
  call.res.set_redirect(auth::with_result_parameter(redirect_uri, "code", *code), 303);
}

void exchange(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto code = body->find("code");
  // find yields end() on JSON that is not an object, so an array body gets this 400 too.
  if (code == body->end() || !code->is_string() || code->get<std::string>().empty()) {
    return http::send_error(call.res, 400, "code is required");
  }
  auto& ctx = call.ctx;
  const std::int64_t now = unix_seconds(ctx.config.clock);
  auto guard = ctx.db.lock();
  // Single use: the update claims the code, so a replay or a concurrent second exchange fails.
  const std::string code_digest = auth::digest(code->get<std::string>());
  ctx.db
      .prepare(
          "UPDATE login_codes SET used = 1 WHERE code_digest = ? AND used = 0 AND "
          "expires_at > ?")
      .bind(1, code_digest)
      .bind(2, now)
      .run();
  // changes() speaks of the last statement on the connection, so the guard must stay held from the
  // update to here. Unknown, used and expired codes get the same answer.
  if (ctx.db.changes() != 1) return http::send_error(call.res, 400, "invalid or expired code");
  // The person may have been deactivated since the code was issued. The code stays used up in that
  // case.
  auto person = ctx.db.prepare(
      "SELECT p.oid, p.display_name FROM login_codes c JOIN people p ON p.oid = c.oid "
      "WHERE c.code_digest = ? AND p.active = 1");
  if (!person.bind(1, code_digest).step()) {
    return http::send_error(call.res, 400, "invalid or expired code");
  }
  const auth::Claims claims{person.text(0), person.text(1), now,
                            now + ctx.config.token_ttl_seconds};
  call.res.set_header("Cache-Control", "no-store");
  http::send_json(call.res, 200, Json{{"token", auth::sign_token(claims, ctx.signing_key)}});
}

}  // namespace

void add_auth_routes(http::Router& router) {
  router.add("GET", "/auth/login", Access::anyone, show_sign_in);
  router.add("POST", "/auth/login", Access::anyone, choose_person);
  router.add("POST", "/auth/exchange", Access::anyone, exchange);
}

}  // namespace orvia::gateway::routes
