#pragma once

#include <string>

#include "http/responses.h"
#include "store/database.h"

namespace orvia::gateway::routes {

// Columns every person query selects, in this order, for person_json.
inline constexpr std::string_view kPersonColumns =
    "oid, display_name, given_name, email, department, job_title, org, active, studio_admin";

// A directory entry; the photo URL points at the gateway's own photo route.
http::Json person_json(const store::Statement& row, const std::string& api_base);

std::string photo_url(const std::string& api_base, const std::string& oid);

bool is_uuid(std::string_view text);

// A LIKE pattern (with ESCAPE '\\') matching the text anywhere, as typed: LIKE treats % and _ as
// wildcards, so they are escaped.
std::string like_pattern(std::string_view text);

}  // namespace orvia::gateway::routes
