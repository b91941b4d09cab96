#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstddef>
#include <exception>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "runtime/blocking_pool.hpp"

namespace orvia::runtime {

struct RuntimeOptions {
  std::size_t async_threads = 2;
  std::size_t max_blocking_threads = 64;
};

template <typename Job>
using BlockingResult =
    std::conditional_t<std::is_invocable_v<Job&, std::stop_token>,
                       std::invoke_result<Job&, std::stop_token>, std::invoke_result<Job&>>::type;

// Multi-threaded asynchronous task runtime: coroutine tasks run on a small thread pool, and jobs
// that block run on a separate pool so they never occupy a task thread.
class Runtime {
 public:
  Runtime();
  explicit Runtime(RuntimeOptions options);
  ~Runtime();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Starts a task on the runtime and returns at once. The task must handle its own errors: an
  // exception that escapes it is dropped.
  void spawn(boost::asio::awaitable<void> task);

  // Runs `job` on the blocking pool and resumes the awaiting task on the runtime with its result;
  // an exception thrown by the job is rethrown at the co_await. The job may take a stop_token,
  // which is triggered when the runtime shuts down.
  template <typename Job>
  boost::asio::awaitable<BlockingResult<Job>> run_blocking(Job job);

  // Stops the task threads (pending tasks are abandoned), asks running blocking jobs to stop and
  // joins all threads. Idempotent; must not be called from a runtime thread.
  void shutdown();

 private:
  boost::asio::thread_pool tasks_;
  BlockingPool blocking_;
};

template <typename Job>
boost::asio::awaitable<BlockingResult<Job>> Runtime::run_blocking(Job job) {
  using Result = BlockingResult<Job>;
  static_assert(!std::is_void_v<Result>, "a blocking job must return a value");

  auto initiate = [this](auto handler, Job job) {
    // Tracked, so the task threads keep running while the job is away on the blocking pool.
    auto resume_on =
        boost::asio::prefer(boost::asio::get_associated_executor(handler, tasks_.get_executor()),
                            boost::asio::execution::outstanding_work.tracked);
    blocking_.submit([handler = std::move(handler), resume_on = std::move(resume_on),
                      job = std::move(job)](std::stop_token stop) mutable {
      std::exception_ptr failure;
      std::optional<Result> result;
      try {
        if constexpr (std::is_invocable_v<Job&, std::stop_token>) {
          result.emplace(job(stop));
        } else {
          result.emplace(job());
        }
      } catch (...) {
        failure = std::current_exception();
      }
      boost::asio::post(
          resume_on, [handler = std::move(handler), failure, result = std::move(result)]() mutable {
            std::move(handler)(failure, std::move(result));
          });
    });
  };
  // Built outside the co_await: GCC 12 may destroy non-trivial temporaries of a co_await
  // expression twice.
  auto operation = boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                               void(std::exception_ptr, std::optional<Result>)>(
      std::move(initiate), boost::asio::use_awaitable, std::move(job));
  std::optional<Result> result = co_await std::move(operation);
  co_return std::move(*result);
}

}  // namespace orvia::runtime
