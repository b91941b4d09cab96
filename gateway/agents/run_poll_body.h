#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "http/message.h"

namespace orvia::gateway::agents {

class RunEngine;

// The body of a long poll on a running run: the run record, written once the run changes or
// the wait is over. Nothing waits on a thread meanwhile; the engine's wait calls back.
class RunPollBody : public http::BodyStream, public std::enable_shared_from_this<RunPollBody> {
 public:
  // Registers the wait at once; callers hold the database lock that read the run as running.
  static std::shared_ptr<RunPollBody> start(RunEngine& engine, std::string run_id,
                                            std::chrono::milliseconds wait);

  RunPollBody(RunEngine& engine, std::string run_id)
      : engine_(engine), run_id_(std::move(run_id)) {}

  void next(Deliver deliver) override;
  void cancel() override;

 private:
  void on_ready();
  Piece answer();

  RunEngine& engine_;
  const std::string run_id_;
  std::mutex mutex_;
  std::uint64_t ticket_ = 0;
  bool ready_ = false;
  bool cancelled_ = false;
  Deliver deliver_;
};

}  // namespace orvia::gateway::agents
