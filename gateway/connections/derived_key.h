#pragma once

#include <string>
#include <string_view>

namespace orvia::gateway::connections {

// 32 bytes derived from the gateway's signing key for one purpose (keyed BLAKE2b), so that a value
// made for that purpose never verifies or opens as anything else, a session token above all.
std::string derived_key(std::string_view signing_key, std::string_view purpose);

}  // namespace orvia::gateway::connections
