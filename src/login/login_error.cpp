/*
 * Turns a login error into the message the command fails with; only a denial adds detail of its
 * own, appended unchanged.
 */
#include "login/login_error.hpp"

#include <utility>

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
  std::unreachable();
}

}  // namespace orvia::login
