#pragma once

#include <string_view>

namespace orvia::embedded {

// MIME type by the path's extension, else by the leading bytes of the body.
std::string_view mime_type(std::string_view path, std::string_view body);

}  // namespace orvia::embedded
