#pragma once

#include "http/router.h"

namespace orvia::gateway::control {

// Test-control routes on the app store. This gateway sees no load failures of hosted apps, so the
// report that an app fails for everyone is set here:
// POST /__test/apps/{id}/broken {since?, file?, line?, message?} sets it (404 for a missing app),
// DELETE /__test/apps/{id}/broken clears it.
void add_app_control_routes(http::Router& router);

}  // namespace orvia::gateway::control
