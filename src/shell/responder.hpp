#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvia::shell {

// Settles one page call exactly once. Copies share the settlement; when the last copy goes away
// unsettled, the call is rejected so the page's promise never hangs.
class Responder {
 public:
  // Receives the outcome as JSON text: the encoded result, or the encoded error string.
  using Settle = std::function<void(bool ok, std::string json)>;

  explicit Responder(Settle settle);

  void resolve(const nlohmann::ordered_json& value) const;
  void reject(std::string_view message) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace orvia::shell
