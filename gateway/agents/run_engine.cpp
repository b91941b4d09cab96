/*
 * Drives stored runs forward on a one-thread pool and answers those waiting for them. A timer
 * leads to a step under the database lock, and the step either sets the next timer or reports a
 * change. Waits sit in two maps guarded by one mutex, by ticket and by run, and whichever of
 * change, timeout or cancel removes a ticket first settles it. Where both locks are held, the
 * database lock is taken first, so callbacks run with the mutex released.
 */
#include "agents/run_engine.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "agents/run_executor.h"

namespace orvia::gateway::agents {

namespace asio = boost::asio;

namespace {

// Steps are a few statements each; one thread keeps them in order and off the handler pool.
constexpr int kRunThreads = 1;

}  // namespace

struct RunEngine::Wait {
  std::string run_id;
  std::function<void()> done;
  std::unique_ptr<asio::steady_timer> timer;
};

RunEngine::RunEngine(Context& ctx)
    : ctx_(ctx), pool_(std::make_unique<asio::thread_pool>(kRunThreads)) {
  std::vector<std::string> running;
  {
    auto guard = ctx_.db.lock();
    running = running_run_ids(ctx_.db);
  }
  for (const auto& id : running) start(id);
}

RunEngine::~RunEngine() { shutdown(); }

void RunEngine::shutdown() {
  // The exchange lets one call do the work, so the destructor may follow an explicit shutdown.
  // Dropped waits get no callback. Don't call this while holding the database lock: join waits for
  // a step that may itself be waiting for that lock.
  if (stopping_.exchange(true)) return;
  {
    std::scoped_lock lock(mutex_);
    for (auto& [_, wait] : waits_) wait->timer->cancel();
    waits_.clear();
    waits_by_run_.clear();
  }
  pool_->stop();
  pool_->join();
}

void RunEngine::start(const std::string& run_id) {
  if (stopping_) return;
  auto timer = std::make_shared<asio::steady_timer>(*pool_, kStepInterval);
  // The handler holds its own timer, which would otherwise be destroyed, and so cancelled, when
  // this function returns.
  timer->async_wait([this, timer, run_id](const boost::system::error_code& error) {
    if (!error && !stopping_) step(run_id);
  });
}

void RunEngine::step(const std::string& run_id) {
  StepOutcome outcome;
  {
    auto guard = ctx_.db.lock();
    auto run = load_run(ctx_.db, run_id);
    if (!run) return;
    outcome = step_run(ctx_.db, *run, ctx_.config.clock());
    if (outcome == StepOutcome::stopped) changed(run_id);
  }
  if (outcome == StepOutcome::again) start(run_id);
}

void RunEngine::changed(const std::string& run_id) {
  std::set<std::uint64_t> tickets;
  {
    std::scoped_lock lock(mutex_);
    const auto found = waits_by_run_.find(run_id);
    if (found == waits_by_run_.end()) return;
    tickets = std::move(found->second);
    waits_by_run_.erase(found);
  }
  // Posted rather than called, because callers may hold the database lock and a callback may take
  // it.
  for (auto ticket : tickets) asio::post(*pool_, [this, ticket] { fire(ticket); });
}

std::uint64_t RunEngine::wait(const std::string& run_id, std::chrono::milliseconds timeout,
                              std::function<void()> done) {
  auto wait = std::make_shared<Wait>(
      Wait{run_id, std::move(done), std::make_unique<asio::steady_timer>(*pool_, timeout)});
  std::uint64_t ticket;
  {
    std::scoped_lock lock(mutex_);
    ticket = next_ticket_++;
    waits_[ticket] = wait;
    waits_by_run_[run_id].insert(ticket);
  }
  wait->timer->async_wait([this, ticket](const boost::system::error_code& error) {
    if (!error) fire(ticket);
  });
  return ticket;
}

void RunEngine::fire(std::uint64_t ticket) {
  std::shared_ptr<Wait> wait;
  {
    std::scoped_lock lock(mutex_);
    const auto found = waits_.find(ticket);
    // A timeout and a change can both reach here for one ticket; the second finds nothing, which
    // keeps the callback to one call.
    if (found == waits_.end()) return;
    wait = std::move(found->second);
    waits_.erase(found);
    if (auto by_run = waits_by_run_.find(wait->run_id); by_run != waits_by_run_.end()) {
      by_run->second.erase(ticket);
      if (by_run->second.empty()) waits_by_run_.erase(by_run);
    }
    wait->timer->cancel();
  }
  // Called outside the mutex, since a callback may come back through changed(), which locks it.
  if (!stopping_) wait->done();
}

void RunEngine::cancel_wait(std::uint64_t ticket) {
  std::scoped_lock lock(mutex_);
  const auto found = waits_.find(ticket);
  if (found == waits_.end()) return;
  found->second->timer->cancel();
  if (auto by_run = waits_by_run_.find(found->second->run_id); by_run != waits_by_run_.end()) {
    by_run->second.erase(ticket);
    if (by_run->second.empty()) waits_by_run_.erase(by_run);
  }
  waits_.erase(found);
}

void RunEngine::refresh(RunRow& run) {
  if (!settle_decided_approval(ctx_.db, run, iso8601(ctx_.config.clock()))) return;
  // An approved run needs a new timer, as its pause ended the chain of steps.
  if (run.status == "running") start(run.id);
  changed(run.id);
}

}  // namespace orvia::gateway::agents
