#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config.h"

namespace orvia::gateway {

struct Options {
  Config config;
  bool help = false;
};

// Parses the command line; the database path defaults under XDG_DATA_HOME, else
// ~/.local/share, taken from `env`.
std::expected<Options, std::string> parse_options(
    const std::vector<std::string_view>& args, const std::function<const char*(const char*)>& env);

std::string_view usage();

}  // namespace orvia::gateway
