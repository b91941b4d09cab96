#include "control/fault_rules.h"

#include <fnmatch.h>

namespace orvia::gateway::control {

std::int64_t FaultRules::add(FaultRule rule) {
  std::scoped_lock lock(mutex_);
  rule.id = next_id_++;
  rules_.push_back(std::move(rule));
  return rules_.back().id;
}

void FaultRules::clear() {
  std::scoped_lock lock(mutex_);
  rules_.clear();
}

nlohmann::ordered_json FaultRules::list() const {
  std::scoped_lock lock(mutex_);
  auto out = nlohmann::ordered_json::array();
  for (const auto& rule : rules_) {
    nlohmann::ordered_json row = {
        {"id", rule.id},         {"method", rule.method},         {"path", rule.path},
        {"status", rule.status}, {"delayMs", rule.delay.count()}, {"remaining", rule.remaining}};
    row["dropAfterEvents"] = rule.drop_stream_after_events
                                 ? nlohmann::ordered_json(*rule.drop_stream_after_events)
                                 : nullptr;
    out.push_back(std::move(row));
  }
  return out;
}

template <typename Pick>
auto FaultRules::consume(const std::string& method, const std::string& path, Pick pick)
    -> decltype(pick(std::declval<const FaultRule&>())) {
  std::scoped_lock lock(mutex_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if ((it->method != "*" && it->method != method) ||
        fnmatch(it->path.c_str(), path.c_str(), 0) != 0) {
      continue;
    }
    auto picked = pick(*it);
    if (!picked) continue;
    // A rule added with remaining = 2 falls to 1 on its first use and is erased on its second; one
    // added with 0 still serves once. The result was copied out before this, so erasing the rule
    // does not affect it.
    if (--it->remaining <= 0) rules_.erase(it);
    return picked;
  }
  return std::nullopt;
}

std::optional<FaultDecision> FaultRules::take(const std::string& method, const std::string& path) {
  return consume(method, path, [](const FaultRule& rule) -> std::optional<FaultDecision> {
    if (rule.status == 0 && rule.delay.count() == 0) return std::nullopt;
    return FaultDecision{rule.delay, rule.status, rule.error};
  });
}

std::optional<int> FaultRules::take_stream_drop(const std::string& method,
                                                const std::string& path) {
  return consume(method, path, [](const FaultRule& rule) { return rule.drop_stream_after_events; });
}

}  // namespace orvia::gateway::control
