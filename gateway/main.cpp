/*
 * Runs the gateway as a process: parses the options, starts the servers, waits for SIGINT or
 * SIGTERM and stops them. It exits with 2 for bad options, 1 for a failed start and 0 after help
 * or a normal stop.
 */
#include <spdlog/spdlog.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "gateway.h"
#include "options.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options =
      orvia::gateway::parse_options(args, [](const char* name) { return std::getenv(name); });
  if (!options) {
    std::cerr << "orvia-gateway: " << options.error() << "\n" << orvia::gateway::usage();
    return 2;
  }
  if (options->help) {
    std::cout << orvia::gateway::usage();
    return 0;
  }
  // Signals are taken synchronously below; block them before any server thread starts.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // New threads inherit this mask. A thread with the signals unblocked could receive one and end
  // the process by the default action.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto gateway = orvia::gateway::Gateway::start(std::move(options->config));
  if (!gateway) {
    spdlog::error("{}", gateway.error());
    return 1;
  }
  int received = 0;
  sigwait(&signals, &received);
  spdlog::info("stopping on signal {}", received);
  (*gateway)->stop();
  return 0;
}
