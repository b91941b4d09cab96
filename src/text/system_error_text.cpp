/*
 * Formats an errno value through the standard generic category, so ENOENT yields "No such file or
 * directory (os error 2)".
 */
#include "text/system_error_text.hpp"

#include <system_error>

namespace orvia::text {

std::string system_error_text(int error_number) {
  return std::generic_category().message(error_number) + " (os error " +
         std::to_string(error_number) + ")";
}

}  // namespace orvia::text
