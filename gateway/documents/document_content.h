#pragma once

#include <string_view>

#include "context.h"
#include "http/message.h"

namespace orvia::gateway::documents {

// Where a document's content is served on the HTTPS artifact origin (`Context::artifact_base`).
inline constexpr std::string_view kContentPrefix = "/documents/";
inline constexpr std::string_view kContentSuffix = "/content";

// GET /documents/{id}/content?intent=…&expires=…&sig=… on the artifact origin. The link is the
// credential (it is opened outside the studio, without the session token): its signature binds the
// document, the intent and the expiry.
void serve_content(const Context& ctx, std::string_view document_id, const http::Request& req,
                   http::Response& res);

}  // namespace orvia::gateway::documents
