/*
 * Moves a descriptor between owners, leaving -1 behind in the source, so that one object at a time
 * closes it.
 */
#include "login/socket.hpp"

#include <unistd.h>

#include <utility>

namespace orvia::login {

Socket::~Socket() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

Socket::Socket(Socket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // The old descriptor closes when this temporary dies.
    Socket dropped(std::exchange(descriptor_, std::exchange(other.descriptor_, -1)));
  }
  return *this;
}

}  // namespace orvia::login
