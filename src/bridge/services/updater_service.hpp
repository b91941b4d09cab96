#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "bridge/services/stock_service.hpp"
#include "runtime/runtime.hpp"
#include "updater/install.hpp"
#include "updater/manifest.hpp"

namespace orvia::services {

// The blocking updater operations, already bound to the feed, key, version and program they act
// on; tests stand in for the network and the file system here. The stop token is triggered when
// the app quits: an operation must then end promptly, and an install must not begin.
struct Updater {
  std::function<std::expected<std::optional<updater::Update>, std::string>(std::stop_token)> check;
  std::function<std::expected<void, std::string>(const updater::Update&, std::chrono::milliseconds,
                                                 const updater::ProgressCallback&, std::stop_token)>
      download_and_install;
};

inline constexpr std::string_view kUpdaterProgressEvent = "updater://progress";

// "updater|check": resolves null or `{version, currentVersion, notes?, date?}` and keeps the
// update it found. "updater|download_and_install" (args `timeoutMs`, at most 600000): installs
// the kept update, emitting "updater://progress" events `{event: "Started", contentLength?}`,
// `{event: "Progress", chunkLength}` and `{event: "Finished"}`. Both run on the runtime's
// blocking pool; their results come back to the main thread, which alone holds the kept update.
void add_updater_service(StockServices& services, shell::WindowShell& shell,
                         runtime::Runtime& runtime, Updater updater);

}  // namespace orvia::services
