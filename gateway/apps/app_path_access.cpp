#include "apps/app_path_access.h"

#include "http/responses.h"
#include "people/people_json.h"

namespace orvia::gateway::routes {

void no_app_access(http::Call& call) { http::send_error(call.res, 404, "not found or no access"); }

std::optional<std::string> app_for(http::Call& call, app_store::Role needed) {
  using app_store::Role;
  const auto& id = call.params[0];
  const Role role = is_uuid(id) ? app_store::role_of(call.ctx.db, id, call.me().oid) : Role::none;
  if (role == Role::none) {
    no_app_access(call);
    return std::nullopt;
  }
  if (role < needed) {
    http::send_error(call.res, 403,
                     needed == Role::owner ? "only the owner can do that"
                                           : "only the owner or an editor can do that");
    return std::nullopt;
  }
  return id;
}

}  // namespace orvia::gateway::routes
