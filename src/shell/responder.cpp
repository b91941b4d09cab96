#include "shell/responder.hpp"

#include <atomic>
#include <utility>

namespace orvia::shell {
namespace {

// Text from the network or the file system may carry invalid UTF-8; it must not abort the answer.
std::string encode(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

struct Responder::State {
  Settle settle;
  std::atomic<bool> settled{false};

  void finish(bool ok, std::string json) {
    if (!settled.exchange(true)) settle(ok, std::move(json));
  }

  ~State() { finish(false, encode(nlohmann::ordered_json("the call ended without an answer"))); }
};

Responder::Responder(Settle settle) : state_(std::make_shared<State>()) {
  state_->settle = std::move(settle);
}

void Responder::resolve(const nlohmann::ordered_json& value) const {
  state_->finish(true, encode(value));
}

void Responder::reject(std::string_view message) const {
  state_->finish(false, encode(nlohmann::ordered_json(std::string(message))));
}

}  // namespace orvia::shell
