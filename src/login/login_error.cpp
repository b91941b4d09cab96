#include "login/login_error.hpp"

namespace orvia::login {

std::string login_error_message(const LoginError& error) {
  switch (error.kind) {
    case LoginError::Kind::Denied:
      return "login was denied: " + error.denial;
    case LoginError::Kind::MissingCode:
      return "login callback was missing the auth code";
    case LoginError::Kind::TimedOut:
      return "login timed out";
  }
  return "login timed out";
}

}  // namespace orvia::login
