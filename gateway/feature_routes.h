/*
 * Declares the functions that fill the router, so that the code registering routes needs no header
 * from the features themselves. Each takes the router and leaves its handlers private to its own
 * source file, as add_document_routes does. Flow routes are registered apart, through
 * flows::add_flow_routes, which also takes the run engine.
 */
#pragma once

#include "http/responses.h"
#include "http/router.h"

namespace orvia::gateway::routes {

// The routes of each feature folder (and of auth/ and control/), registered at start.
void add_auth_routes(http::Router& router);
void add_profile_routes(http::Router& router);
void add_people_routes(http::Router& router);
void add_connection_routes(http::Router& router);
void add_announcement_routes(http::Router& router);
void add_tool_routes(http::Router& router);
void add_app_routes(http::Router& router);
void add_app_catalog_routes(http::Router& router);
void add_app_grant_routes(http::Router& router);
void add_app_data_routes(http::Router& router);
void add_llm_routes(http::Router& router);
void add_llm_control_routes(http::Router& router);
void add_chat_routes(http::Router& router);
void add_document_routes(http::Router& router);
void add_bubble_routes(http::Router& router);
void add_skill_routes(http::Router& router);
void add_telemetry_routes(http::Router& router);
void add_image_routes(http::Router& router);
void add_test_control_routes(http::Router& router);
void add_clock_control_routes(http::Router& router);

}  // namespace orvia::gateway::routes
