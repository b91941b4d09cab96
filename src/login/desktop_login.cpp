/*
 * Runs one browser sign-in as a coroutine, from the random callback path to the delivered result.
 * begin_desktop_login spawns sign_in_and_deliver, which awaits sign_in and passes its outcome to
 * the completion. sign_in binds the listener before opening the browser, because the sign-in URL
 * carries the listener's port, and then lets run_loopback_listener wait in a blocking task. A step
 * that returns an error ends the sequence with its message.
 */
#include "login/desktop_login.hpp"

#include <exception>
#include <vector>

#include "login/login_url.hpp"
#include "login/nonce.hpp"

namespace orvia::login {
namespace {

using LoginOutcome = std::expected<std::string, std::string>;

// Arguments are taken by value so that the coroutine frame owns them after the caller has
// returned; `runtime` is a reference and must outlive the coroutine.
boost::asio::awaitable<LoginOutcome> sign_in(runtime::Runtime& runtime,
                                             std::string gateway_base_url,
                                             std::vector<std::string> allowed_gateways,
                                             BrowserOpener opener,
                                             std::chrono::milliseconds overall_timeout) {
  auto nonce = generate_nonce();
  if (!nonce) {
    co_return std::unexpected(nonce.error());
  }
  // The random path tells this sign-in's callback from other requests that reach the port.
  std::string callback_path = "/callback/" + *nonce;
  auto listener = bind_loopback_listener();
  if (!listener) {
    co_return std::unexpected(listener.error());
  }
  const auto port = listener_port(*listener);
  if (!port) {
    co_return std::unexpected(port.error());
  }
  const auto login_url = build_login_url(gateway_base_url, *port, callback_path, allowed_gateways);
  if (!login_url) {
    co_return std::unexpected(login_url.error());
  }
  // The socket is already listening, so a callback that arrives before the blocking task runs
  // waits in the backlog.
  if (const auto opened = opener(*login_url); !opened) {
    co_return std::unexpected("failed to open the system browser: " + opened.error());
  }

  // Awaitables are built before their co_await: GCC 12 may destroy non-trivial temporaries of a
  // co_await expression twice.
  auto listen = runtime.run_blocking([listener = std::move(*listener),
                                      callback_path = std::move(callback_path),
                                      overall_timeout](std::stop_token stop) mutable {
    // callback_path is passed as a view into this closure, which lives for the whole call.
    return run_loopback_listener(std::move(listener), overall_timeout, callback_path, stop);
  });
  std::string failure;
  try {
    const auto outcome = co_await std::move(listen);
    if (outcome) {
      co_return *outcome;
    }
    co_return std::unexpected(login_error_message(outcome.error()));
  } catch (const std::exception& error) {
    // An exception out of the await becomes an error string, so sign_in_and_deliver still reaches
    // the completion.
    failure = error.what();
  } catch (...) {
    failure = "unknown failure";
  }
  co_return std::unexpected("login listener task panicked: " + failure);
}

boost::asio::awaitable<void> sign_in_and_deliver(runtime::Runtime& runtime,
                                                 std::string gateway_base_url,
                                                 std::vector<std::string> allowed_gateways,
                                                 BrowserOpener opener, LoginCompletion completion,
                                                 std::chrono::milliseconds overall_timeout) {
  auto outcome = sign_in(runtime, std::move(gateway_base_url), std::move(allowed_gateways),
                         std::move(opener), overall_timeout);
  completion(co_await std::move(outcome));
}

}  // namespace

void begin_desktop_login(runtime::Runtime& runtime, std::string gateway_base_url,
                         std::span<const std::string> allowed_gateways, BrowserOpener opener,
                         LoginCompletion completion, std::chrono::milliseconds overall_timeout) {
  // The span is copied because the caller's storage may be gone when the coroutine resumes.
  runtime.spawn(sign_in_and_deliver(
      runtime, std::move(gateway_base_url),
      std::vector<std::string>(allowed_gateways.begin(), allowed_gateways.end()), std::move(opener),
      std::move(completion), overall_timeout));
}

}  // namespace orvia::login
