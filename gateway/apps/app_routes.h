#pragma once

#include "http/router.h"

namespace orvia::gateway::routes {

// The app store's routes beside the catalog's, registered by add_app_catalog_routes.
void add_app_version_routes(http::Router& router);
void add_app_draft_routes(http::Router& router);
void add_access_request_routes(http::Router& router);

}  // namespace orvia::gateway::routes
