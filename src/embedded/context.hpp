#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "settings.hpp"

namespace orvia::embedded {

// What start-up needs from the embedded content, checked once before any window opens.
struct Context {
  const config::Settings* settings;
  std::string_view content_security_policy;
  std::size_t asset_count;
  std::size_t blob_count;
};

// Validates the settings, the HTTP scope, the asset table and the root document. The shell
// treats an error as fatal (diagnostic, exit status 101).
std::expected<Context, std::string> materialise();

}  // namespace orvia::embedded
