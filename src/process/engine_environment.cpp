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

std::vector<std::string> environment_for_programs() {
  const std::lock_guard guard(names_lock());
  const auto& names = engine_names();
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::ranges::find(names, name) == names.end()) entries.emplace_back(text);
  }
  return entries;
}

std::vector<char*> environment_pointers(std::vector<std::string>& entries) {
  std::vector<char*> pointers;
  pointers.reserve(entries.size() + 1);
  for (auto& entry : entries) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace orvia::process
