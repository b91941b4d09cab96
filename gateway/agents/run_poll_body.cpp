/*
 * Answers a long poll with the run's record, whether the reader asks before or after the wait
 * ends. If next() comes first its callback is kept for on_ready(); otherwise the ready flag makes
 * next() answer at once.
 */
#include "agents/run_poll_body.h"

#include "agents/run_access.h"
#include "agents/run_engine.h"

namespace orvia::gateway::agents {

std::shared_ptr<RunPollBody> RunPollBody::start(RunEngine& engine, std::string run_id,
                                                std::chrono::milliseconds wait) {
  auto body = std::make_shared<RunPollBody>(engine, run_id);
  // The engine keeps this callback, so it holds a weak pointer: a body dropped early is freed and
  // its wait then does nothing.
  const auto ticket = engine.wait(run_id, wait, [weak = body->weak_from_this()] {
    if (const auto self = weak.lock()) self->on_ready();
  });
  std::scoped_lock lock(body->mutex_);
  body->ticket_ = ticket;
  return body;
}

void RunPollBody::next(Deliver deliver) {
  std::unique_lock lock(mutex_);
  if (!ready_) {
    deliver_ = std::move(deliver);
    return;
  }
  // Released first because answer() takes the database lock and deliver is outside code.
  lock.unlock();
  deliver(answer());
}

void RunPollBody::cancel() {
  std::uint64_t ticket;
  {
    std::scoped_lock lock(mutex_);
    cancelled_ = true;
    deliver_ = nullptr;
    ticket = ticket_;
  }
  engine_.cancel_wait(ticket);
}

void RunPollBody::on_ready() {
  Deliver deliver;
  {
    std::scoped_lock lock(mutex_);
    if (cancelled_) return;
    ready_ = true;
    deliver = std::move(deliver_);
    deliver_ = nullptr;
  }
  if (deliver) deliver(answer());
}

RunPollBody::Piece RunPollBody::answer() {
  auto& db = engine_.context().db;
  auto guard = db.lock();
  auto run = load_run(db, run_id_);
  if (!run) return {"{}", After::end};
  // An approval decided during the wait is applied here, so the record shows its effect.
  engine_.refresh(*run);
  return {run_json(*run, agent_name(db, run->agent_id)).dump(), After::end};
}

}  // namespace orvia::gateway::agents
