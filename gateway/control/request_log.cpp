/*
 * Keeps a bounded queue of requests and lists them as JSON, dropping the Authorization header
 * before an entry is stored.
 */
#include "control/request_log.h"

#include <algorithm>
#include <cctype>

namespace orvia::gateway::control {

namespace {

bool is_authorization(const std::string& name) {
  return std::ranges::equal(name, std::string_view("authorization"), [](char a, char b) {
    // The cast matters because std::tolower is undefined for negative char values.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

void RequestLog::record(LoggedRequest entry) {
  std::erase_if(entry.headers, [](const auto& header) { return is_authorization(header.first); });
  std::scoped_lock lock(mutex_);
  // At 1000 entries the oldest makes room before the new one goes in, so the queue never exceeds
  // its capacity.
  if (entries_.size() == kCapacity) entries_.pop_front();
  entries_.push_back(std::move(entry));
}

void RequestLog::clear() {
  std::scoped_lock lock(mutex_);
  entries_.clear();
}

nlohmann::ordered_json RequestLog::list() const {
  std::scoped_lock lock(mutex_);
  auto out = nlohmann::ordered_json::array();
  for (const auto& entry : entries_) {
    nlohmann::ordered_json headers = nlohmann::ordered_json::object();
    // Headers become object keys, so when a name repeats with the same spelling, the last value
    // wins.
    for (const auto& [name, value] : entry.headers) headers[name] = value;
    out.push_back({{"method", entry.method},
                   {"path", entry.path},
                   {"status", entry.status},
                   {"headers", std::move(headers)}});
  }
  return out;
}

}  // namespace orvia::gateway::control
