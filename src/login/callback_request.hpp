#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "login/login_error.hpp"

namespace orvia::login {

struct NotTheCallback {};
struct CallbackWithCode {
  std::string code;
};
struct CallbackWithoutCode {
  LoginError error;
};
using CallbackRequest = std::variant<NotTheCallback, CallbackWithCode, CallbackWithoutCode>;

// Reads a request line (valid UTF-8, line feed included): anything but the exact callback path is
// NotTheCallback. On the callback path the first `code` pair wins wherever it stands; otherwise
// the last `error` value, undecoded, is the denial.
CallbackRequest classify_request_line(std::string_view request_line,
                                      std::string_view callback_path);

}  // namespace orvia::login
