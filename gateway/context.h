#pragma once

#include <atomic>
#include <string>

#include "apps/released_actions.h"
#include "config.h"
#include "control/clock_control.h"
#include "control/fault_rules.h"
#include "control/request_log.h"
#include "store/database.h"

namespace orvia::gateway {

// What every route handler may reach: the store, the settings and the bound addresses.
struct Context {
  store::Database& db;
  const Config& config;
  std::string signing_key;
  std::string api_base;        // http://<host>:<port> as bound, for URLs the gateway hands out
  std::string browser_origin;  // http://127.0.0.1:<browser port> as bound
  int browser_port = 0;
  std::string artifact_base;  // https://<host>:<artifact port> as bound, for app file addresses
  control::FaultRules faults;
  control::RequestLog request_log;
  control::ClockControl clock_control;     // moves config.clock forward under test control
  apps::ReleasedActions released_actions;  // read from the CDN stand-in at start
  std::atomic<bool> llm_available{true};   // test control can turn the model off (503)
};

}  // namespace orvia::gateway
