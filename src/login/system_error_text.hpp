#pragma once

#include <string>

namespace orvia::login {

// An operating-system error as the commands report it: "<description> (os error <n>)".
std::string system_error_text(int error_number);

}  // namespace orvia::login
