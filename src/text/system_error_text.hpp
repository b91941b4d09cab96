#pragma once

#include <string>

namespace orvia::text {

// An errno value as every native error reports it: "<system description> (os error <number>)".
std::string system_error_text(int error_number);

}  // namespace orvia::text
