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

std::optional<FaultDecision> FaultRules::take(const std::string& method, const std::string& path) {
  std::scoped_lock lock(mutex_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if ((it->method != "*" && it->method != method) ||
        fnmatch(it->path.c_str(), path.c_str(), 0) != 0) {
      continue;
    }
    FaultDecision decision{it->delay, it->status, it->drop_stream_after_events};
    if (--it->remaining <= 0) rules_.erase(it);
    return decision;
  }
  return std::nullopt;
}

}  // namespace orvia::gateway::control
