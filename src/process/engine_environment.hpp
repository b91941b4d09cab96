#pragma once

#include <string>
#include <vector>

namespace orvia::process {

// Sets a variable that tunes this process's web engine and its helper processes, unless the user
// already set it. Programs we start for the user (a browser, a relaunched copy of ourselves) do not
// inherit what was set here; a value the user set is theirs and is passed on untouched.
void set_for_engine(const std::string& name, const std::string& value);

// This process's environment as it stands, without the variables set_for_engine added: what a
// program we start gets.
class ProgramEnvironment {
 public:
  ProgramEnvironment();
  ProgramEnvironment(const ProgramEnvironment&) = delete;
  ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;

  // "NAME=value" strings.
  const std::vector<std::string>& entries() const { return entries_; }
  // Null-terminated, the form the exec and spawn calls take; valid while this object lives.
  char* const* pointers() const { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace orvia::process
