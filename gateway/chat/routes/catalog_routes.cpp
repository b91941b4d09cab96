/*
 * Serves the model catalogue to signed-in callers as JSON, in catalogue order and with the default
 * model's id beside the list.
 */
#include "chat/assistant/models.h"
#include "chat/routes/chat_routes.h"

namespace orvia::gateway::chat {

namespace {

using http::Access;
using http::Call;

void list_models(Call& call) {
  Json models = Json::array();
  for (const auto& model : model_catalogue()) {
    // A disabled model is listed too, with its flag set, so clients must check the flag before
    // offering it.
    models.push_back({{"id", model.id},
                      {"label", model.label},
                      {"description", model.description},
                      {"icon", model.icon},
                      {"disabled", model.disabled}});
  }
  http::send_json(call.res, 200, Json{{"models", std::move(models)}, {"default", kDefaultModel}});
}

}  // namespace

void add_catalog_routes(http::Router& router) {
  router.add("GET", "/chat/models", Access::signed_in, list_models);
}

}  // namespace orvia::gateway::chat
