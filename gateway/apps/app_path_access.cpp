/*
 * Settles whether the caller's role on an app is enough and sends the refusal if not; app_for
 * joins role_on and role_refusal.
 */
#include "apps/app_path_access.h"

#include "http/responses.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

using app_store::Role;

std::optional<AppRefusal> role_refusal(Role held, Role needed) {
  if (held == Role::none) return AppRefusal{404, "not found or no access"};
  // Relies on Role's values rising with the rights they give, so an owner passes where an editor
  // is enough.
  if (held >= needed) return std::nullopt;
  return AppRefusal{403, needed == Role::owner ? "only the owner can do that"
                                               : "only the owner or an editor can do that"};
}

void no_app_access(http::Call& call) { http::send_error(call.res, 404, "not found or no access"); }

Role role_on(http::Call& call, const std::string& app_id) {
  return is_uuid(app_id) ? app_store::role_of(call.ctx.db, app_id, call.me().oid) : Role::none;
}

std::optional<std::string> app_for(http::Call& call, Role needed) {
  const auto& id = call.params[0];
  // On refusal the reply is already sent, so a handler given nothing just returns.
  if (const auto refusal = role_refusal(role_on(call, id), needed)) {
    http::send_error(call.res, refusal->status, refusal->message);
    return std::nullopt;
  }
  return id;
}

}  // namespace orvia::gateway::routes
