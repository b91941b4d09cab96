/*
 * Lets the page check for an update and install it without blocking the main thread. Each handler
 * spawns a job on the blocking pool, and the job posts its result back to the main thread, where
 * state changes and the call is answered. A successful check stores its result as the offer, which
 * an install needs before it can start. Both handlers share one context, kept alive by the
 * handlers and by their running jobs.
 */
#include "bridge/services/updater_service.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>

namespace orvia::services {
namespace {

using shell::Json;

// Touched only on the main thread: background jobs hand their results back through post().
struct UpdaterState {
  std::optional<updater::Update> offered;
  // Set before the install job is spawned and cleared by the task it posts, on success and failure
  // alike.
  bool installing = false;
};

// Jobs hold this through a shared pointer, but `shell` and `runtime` are plain references that
// must outlive them.
struct Context {
  shell::WindowShell& shell;
  runtime::Runtime& runtime;
  Updater updater;
  UpdaterState state;
};

// `job` gets the blocking pool's stop token, which the runtime triggers when the app quits.
template <typename Job>
boost::asio::awaitable<void> run_in_background(runtime::Runtime& runtime, Job job) {
  // Built before the co_await: GCC 12 may destroy temporaries of a co_await expression twice.
  auto work = runtime.run_blocking([job = std::move(job)](std::stop_token stop) mutable {
    job(std::move(stop));
    return true;
  });
  co_await std::move(work);
}

Json offer_json(const updater::Update& update) {
  Json offer{{"version", update.version}, {"currentVersion", update.current_version}};
  // Empty notes or dates are left out, so the page sees a missing key rather than an empty string.
  if (!update.notes.empty()) offer["notes"] = update.notes;
  if (!update.pub_date.empty()) offer["date"] = update.pub_date;
  return offer;
}

Json progress_json(const updater::DownloadEvent& event) {
  return std::visit(
      [](const auto& step) -> Json {
        using Step = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<Step, updater::Started>) {
          Json payload{{"event", "Started"}};
          // Tests whether a length is known, not its value: a length of 10 is sent as 10, and an
          // unknown one leaves the key out.
          if (step.content_length) payload["contentLength"] = *step.content_length;
          return payload;
        } else if constexpr (std::is_same_v<Step, updater::Progress>) {
          return {{"event", "Progress"}, {"chunkLength", step.chunk_length}};
        } else {
          // Takes whatever is neither `Started` nor `Progress`, so a new kind of step needs a
          // branch of its own above.
          return {{"event", "Finished"}};
        }
      },
      event);
}

std::expected<std::chrono::milliseconds, std::string> install_timeout(const shell::Call& call) {
  const auto found = call.args.find("timeoutMs");
  if (found == call.args.end() || found->is_null()) return updater::kDefaultInstallTimeout;
  if (!found->is_number() || found->get<double>() <= 0) {
    return std::unexpected("invalid args `timeoutMs` for command `" + call.name +
                           "`: a positive number of milliseconds is required");
  }
  // Bounded while still a double, because converting a value too large for the integer type would
  // be undefined. 9e9 becomes 600000, and 1500 stays as it is.
  const double bounded =
      std::min(found->get<double>(), static_cast<double>(updater::kDefaultInstallTimeout.count()));
  return std::chrono::milliseconds(static_cast<std::int64_t>(bounded));
}

void check(const std::shared_ptr<Context>& context, const shell::Call& call) {
  context->runtime.spawn(
      run_in_background(context->runtime, [context, respond = call.respond](std::stop_token stop) {
        auto found = context->updater.check(std::move(stop));
        context->shell.post([context, respond, found = std::move(found)] {
          if (!found) {
            respond.reject(found.error());
            return;
          }
          // The latest answer wins: an install always takes what the last check offered.
          context->state.offered = *found;
          // A check has three outcomes: an error rejects, an empty optional resolves to null, and
          // an update resolves to its description.
          respond.resolve(*found ? offer_json(**found) : Json(nullptr));
        });
      }));
}

void download_and_install(const std::shared_ptr<Context>& context, const shell::Call& call) {
  const auto timeout = install_timeout(call);
  if (!timeout) {
    call.respond.reject(timeout.error());
    return;
  }
  UpdaterState& state = context->state;
  if (!state.offered) {
    call.respond.reject("no update to install: check for updates first");
    return;
  }
  if (state.installing) {
    call.respond.reject("an update is already being installed");
    return;
  }
  // Set here on the main thread, before the job exists, so a second call handled before the job's
  // final task is refused. The job takes its own copy of the offer, so a check that finishes
  // meanwhile can't change what is being installed.
  state.installing = true;
  context->runtime.spawn(
      run_in_background(context->runtime, [context, update = *state.offered, timeout = *timeout,
                                           respond = call.respond](std::stop_token stop) {
        const auto installed = context->updater.download_and_install(
            update, timeout,
            [context](const updater::DownloadEvent& event) {
              // Emitted straight from the thread that reports progress, without going through
              // post().
              context->shell.emit(kUpdaterProgressEvent, progress_json(event));
            },
            std::move(stop));
        // A failure returns before the offer is cleared, so the page can retry without another
        // check.
        context->shell.post([context, respond, installed] {
          context->state.installing = false;
          if (!installed) {
            respond.reject(installed.error());
            return;
          }
          // Installed: the same release must not be installed a second time.
          context->state.offered.reset();
          respond.resolve(nullptr);
        });
      }));
}

}  // namespace

void add_updater_service(StockServices& services, shell::WindowShell& shell,
                         runtime::Runtime& runtime, Updater updater) {
  auto context = std::make_shared<Context>(shell, runtime, std::move(updater), UpdaterState{});
  services.emplace("updater|check", [context](const shell::Call& call) { check(context, call); });
  services.emplace("updater|download_and_install",
                   [context](const shell::Call& call) { download_and_install(context, call); });
}

}  // namespace orvia::services
