#pragma once

#include <string>

namespace orvia::login {

// Why the loopback listener returned without a code.
struct LoginError {
  enum class Kind { Denied, MissingCode, TimedOut };

  Kind kind;
  // The callback's `error` value exactly as received (not decoded); set for Denied only.
  std::string denial;

  static LoginError denied(std::string text) { return {Kind::Denied, std::move(text)}; }
  static LoginError missing_code() { return {Kind::MissingCode, {}}; }
  static LoginError timed_out() { return {Kind::TimedOut, {}}; }

  bool operator==(const LoginError&) const = default;
};

// The message the sign-in command rejects with.
std::string login_error_message(const LoginError& error);

}  // namespace orvia::login
