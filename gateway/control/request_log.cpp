/*
 * Keeps a bounded history of requests in memory and renders it as JSON. Credential header values
 * are overwritten before an entry is stored, so the listing has no original left to show. One
 * mutex guards the deque while it is filled, cleared or listed.
 */
#include "control/request_log.h"

#include <algorithm>
#include <cctype>

namespace orvia::gateway::control {

namespace {

constexpr std::string_view kRedacted = "[redacted]";

// Lowercases `name` only, so `lower` must be given in lowercase to match.
bool is_named(const std::string& name, std::string_view lower) {
  return std::ranges::equal(
      name, lower, [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Headers that carry a credential: the session or telemetry bearer token, and the browser build's
// token cookie.
bool carries_credentials(const std::string& name) {
  return is_named(name, "authorization") || is_named(name, "proxy-authorization") ||
         is_named(name, "cookie");
}

}  // namespace

void RequestLog::record(LoggedRequest entry) {
  for (auto& [name, value] : entry.headers) {
    if (carries_credentials(name)) value = kRedacted;
  }
  std::scoped_lock lock(mutex_);
  // At 1000 entries the oldest leaves first, so the size stays within the bound.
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
    // A repeated header name keeps its last value here.
    for (const auto& [name, value] : entry.headers) headers[name] = value;
    out.push_back({{"method", entry.method},
                   {"path", entry.path},
                   {"status", entry.status},
                   {"headers", std::move(headers)}});
  }
  return out;
}

}  // namespace orvia::gateway::control
