#include "runtime/runtime.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

namespace orvia::runtime {

Runtime::Runtime() : Runtime(RuntimeOptions{}) {}

Runtime::Runtime(RuntimeOptions options)
    : tasks_(options.async_threads == 0 ? 1 : options.async_threads),
      blocking_(options.max_blocking_threads) {}

Runtime::~Runtime() { shutdown(); }

void Runtime::spawn(boost::asio::awaitable<void> task) {
  boost::asio::co_spawn(tasks_, std::move(task), boost::asio::detached);
}

void Runtime::shutdown() {
  // Task threads stop first so that jobs cut short by the stop request cannot deliver results
  // into a runtime that is going away.
  tasks_.stop();
  blocking_.stop();
  tasks_.join();
}

}  // namespace orvia::runtime
