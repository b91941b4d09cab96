#pragma once

#include <string>
#include <string_view>

#include "asset_bundle.hpp"
#include "deployment_file.hpp"

namespace orvia::asset_embedder {

// C++ defining orvia::config::generated::deployment() from the checked settings.
std::string deployment_source(const DeploymentValues& values);

// C++ defining the asset table (blobs, sorted entries) and the content-security policy.
std::string asset_table_source(const Bundle& bundle, std::string_view policy);

// A C++ string literal holding exactly `bytes`.
std::string cpp_string_literal(std::string_view bytes);

}  // namespace orvia::asset_embedder
