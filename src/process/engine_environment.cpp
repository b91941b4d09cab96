/*
 * Keeps a process-wide list of the variable names set for the engine, and builds a copy of the
 * environment that leaves those names out. Both sides take the same mutex around the list.
 */
#include "process/engine_environment.hpp"

#include <stdlib.h>

#include <algorithm>
#include <mutex>
#include <string_view>

extern char** environ;

namespace orvia::process {
namespace {

std::mutex& names_lock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::string>& engine_names() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void set_for_engine(const std::string& name, const std::string& value) {
  if (::getenv(name.c_str()) != nullptr) return;
  ::setenv(name.c_str(), value.c_str(), 1);
  const std::lock_guard guard(names_lock());
  engine_names().push_back(name);
}

ProgramEnvironment::ProgramEnvironment() {
  {
    const std::lock_guard guard(names_lock());
    const auto& names = engine_names();
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      // The whole name is compared, so a longer name with the same beginning is kept.
      const std::string_view name = text.substr(0, text.find('='));
      if (std::ranges::find(names, name) == names.end()) entries_.emplace_back(text);
    }
  }
  pointers_.reserve(entries_.size() + 1);
  // Pointers are taken once entries_ is complete, because growth could move the strings.
  for (auto& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

}  // namespace orvia::process
