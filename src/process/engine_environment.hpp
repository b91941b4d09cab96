#pragma once

#include <string>
#include <vector>

namespace orvia::process {

// Sets a variable that tunes this process's web engine and its helper processes, unless the user
// already set it. Programs we start for the user (a browser, a relaunched copy of ourselves) do not
// inherit what was set here; a value the user set is theirs and is passed on untouched.
void set_for_engine(const std::string& name, const std::string& value);

// This process's environment without the variables set_for_engine added, as "NAME=value" strings.
std::vector<std::string> environment_for_programs();

// Null-terminated pointers into `entries`, the form the exec and spawn calls take.
std::vector<char*> environment_pointers(std::vector<std::string>& entries);

}  // namespace orvia::process
