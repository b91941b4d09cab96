#pragma once

#include <span>

namespace orvia {

// Builds the shell, opens the main window and runs the event loop; returns the process exit
// status once the application quits. `args` is the process's argv,
// including its terminating null pointer (a relaunch executes it again).
int run(std::span<char* const> args);

}  // namespace orvia
