#pragma once

#include <expected>
#include <string>

#include "context.h"
#include "http/responses.h"

namespace orvia::gateway::routes {

// A tool's refusal: the HTTP status and the `error` text the caller sees.
struct ToolError {
  int status;
  std::string message;
};

using ToolResult = std::expected<http::Json, ToolError>;

// The people directory: `query` searches active people by name or e-mail, `userId` reads one
// person (null when the directory has nobody by that id). Needs the caller's Microsoft connection.
ToolResult directory_lookup(Context& ctx, const std::string& oid, const http::Json& args);

}  // namespace orvia::gateway::routes
