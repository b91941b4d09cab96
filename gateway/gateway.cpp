/*
 * Builds the gateway from its parts and takes it down again. Starting opens and migrates the
 * store, binds four listeners, then creates the context, engines and routes that need the store
 * and the bound ports, and starts the I/O threads last. An API request passes through CORS and the
 * router to a handler that works on the shared context; two other listeners serve static files and
 * the fourth serves artifacts over TLS. All of it lives in one heap-allocated State, whose address
 * callbacks and threads hold, so it must not move while they run.
 */
#include "gateway.h"

#include <spdlog/spdlog.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <optional>
#include <thread>

#include "agents/agent_routes.h"
#include "agents/run_engine.h"
#include "artifacts/artifact_origin.h"
#include "artifacts/test_authority.h"
#include "auth/session.h"
#include "chat/routes/chat_routes.h"
#include "chat/turns/turn_engine.h"
#include "context.h"
#include "control/app_control_routes.h"
#include "control/chat_control_routes.h"
#include "feature_routes.h"
#include "flows/flow_routes.h"
#include "flows/flow_runs.h"
#include "http/cors.h"
#include "http/responses.h"
#include "http/router.h"
#include "http/server.h"
#include "http/static_site.h"
#include "schedules/scheduler.h"
#include "store/migrations.h"
#include "store/seed.h"

namespace orvia::gateway {

namespace {

bool is_loopback_host(const std::string& host) {
  return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

namespace asio = boost::asio;

// Connections are read and written by one I/O thread (and accepted by another); handlers, which
// use the store, run on a small pool beside them, so a slow query never stalls other connections'
// reads and writes. More I/O threads on the one event loop measured slower: each ready socket was
// handed between them (loopback, 4 clients: 20,600 against 31,700 requests/s with one). Handlers
// are short and the store is one connection under one lock: two threads measured faster than
// eight (34,200 against 29,600 requests/s), each hand-over finding a thread still warm.
constexpr int kIoThreads = 1;
constexpr int kWorkThreads = 2;

// The chat, agent and flow routes receive the engines by reference. State declares the engines
// before the router, so the router is destroyed first.
http::Router build_router(bool test_control, chat::TurnEngine& turns, agents::RunEngine& runs) {
  http::Router router;
  routes::add_auth_routes(router);
  routes::add_profile_routes(router);
  routes::add_people_routes(router);
  routes::add_connection_routes(router);
  routes::add_announcement_routes(router);
  routes::add_tool_routes(router);
  routes::add_app_routes(router);
  routes::add_app_catalog_routes(router);
  routes::add_app_grant_routes(router);
  routes::add_app_data_routes(router);
  routes::add_llm_routes(router);
  routes::add_chat_routes(router);
  routes::add_document_routes(router);
  routes::add_bubble_routes(router);
  chat::add_routes(router, turns);
  routes::add_skill_routes(router);
  routes::add_telemetry_routes(router);
  agents::add_routes(router, runs);
  flows::add_flow_routes(router, runs);
  routes::add_image_routes(router);
  // Without the flag these routes are not registered at all, so no handler has to check it.
  // start() has by then confined the flag to loopback hosts.
  if (test_control) {
    routes::add_test_control_routes(router);
    routes::add_clock_control_routes(router);
    control::add_chat_control_routes(router);
    control::add_app_control_routes(router);
  }
  return router;
}

// Marks the calls a test makes to steer the gateway. They are exempt from injected faults, so a
// test can still reach its controls, and are left out of the request log it reads.
bool is_test_control_path(const std::string& path) { return path.starts_with("/__test/"); }

}  // namespace

// Members are destroyed in reverse order, so their order here is a rule to keep: the listeners go
// before the I/O contexts and the pool they run on, the engines before the context they use, and
// the database after all of these.
struct Gateway::State {
  Config config;
  std::unique_ptr<store::Database> db;
  std::unique_ptr<Context> ctx;
  std::unique_ptr<chat::TurnEngine> turns;
  std::unique_ptr<agents::RunEngine> runs;
  http::Router router;
  std::unique_ptr<http::CorsPolicy> cors;
  asio::io_context io;
  asio::io_context accept_io;
  // A guard keeps run() from returning while its context has nothing to do. They are optional so
  // that start() can create them just before the threads and stop() can release them.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> io_guard;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> accept_guard;
  asio::thread_pool work{kWorkThreads};
  std::unique_ptr<http::Server> api;
  std::unique_ptr<http::Server> browser;
  std::unique_ptr<http::Server> cdn;
  std::unique_ptr<http::Server> artifacts;
  std::vector<std::thread> io_threads;
  // After io: its timer must go before the context does.
  std::unique_ptr<schedules::Scheduler> scheduler;
  bool stopped = false;

  http::ServerThreads server_threads() { return {io, accept_io, work}; }
  http::Service api_service();
  static http::Service static_service(std::filesystem::path root, http::Fallback fallback,
                                      bool open_cors);
};

// The callbacks capture State itself and look up the router, CORS policy and context at each
// request. start() needs this, since it hands the service to the listener before those three have
// been set up.
http::Service Gateway::State::api_service() {
  http::Service service;
  service.body_limit = [this](const http::Request& req) {
    return router.body_limit(req, config.max_body_bytes);
  };
  if (config.test_control) {
    // Consulted under test control to delay a request or answer it with a chosen error. A request
    // with no matching fault gets an empty hold.
    service.hold = [this](const http::Request& req) -> http::Hold {
      if (is_test_control_path(req.path)) return {};
      const auto fault = ctx->faults.take(req.method, req.path);
      if (!fault) return {};
      return {fault->delay, fault->status, fault->error};
    };
  }
  service.handle = [this](http::Request& req, http::Response& res) {
    // Preflights are answered here and never reach a route, so routes need no OPTIONS handling of
    // their own.
    if (req.method == "OPTIONS") return cors->preflight(req, res);
    // Set before dispatch so that error answers carry the CORS headers as well; without them a
    // browser hides the response from the calling page.
    cors->decorate(req, res);
    router.dispatch(req, res, *ctx);
    // Answers of our own always carry a type; an error status without one gets the JSON body.
    if (res.status >= 400 && !res.has_header("Content-Type")) {
      http::send_error(res, res.status, http::status_error_text(res.status));
    }
  };
  // Refusals do not go through `handle`, so the CORS headers have to be added here too.
  service.refuse = [this](const http::Request& req, http::Response& res, int status,
                          std::string_view message) {
    cors->decorate(req, res);
    http::send_error(res, status, message);
  };
  // Runs just before the answer is written (errors included), so a test that reads the log
  // after its answer always finds its own request there.
  service.log = [this](const http::Request& req, const http::Response& res) {
    spdlog::debug("{} {} {}", req.method, req.path, res.status);
    if (!config.test_control || is_test_control_path(req.path)) return;
    control::LoggedRequest entry{req.method, req.path, res.status, {}};
    for (const auto& [name, value] : req.headers) entry.headers.emplace_back(name, value);
    ctx->request_log.record(std::move(entry));
  };
  return service;
}

// The settings are captured by value and nothing refers to State, so this service depends on no
// later step of start().
http::Service Gateway::State::static_service(std::filesystem::path root, http::Fallback fallback,
                                             bool open_cors) {
  http::Service service;
  // Static files are served for GET and HEAD, which need no body, so none is allowed.
  service.body_limit = [](const http::Request&) { return std::size_t{0}; };
  service.handle = [root, fallback, open_cors](http::Request& req, http::Response& res) {
    if (req.method != "GET" && req.method != "HEAD") {
      // HTTP requires a 405 answer to list the methods that are allowed.
      res.set_header("Allow", "GET, HEAD");
      res.status = 405;
      res.set_content("method not allowed\n", "text/plain; charset=utf-8");
      return;
    }
    http::serve_static(req, res, root, fallback);
    // Public, credential-free assets loaded as module scripts from other origins.
    if (open_cors) res.set_header("Access-Control-Allow-Origin", "*");
  };
  service.refuse = [](const http::Request&, http::Response& res, int status,
                      std::string_view message) {
    res.status = status;
    res.set_content(std::string(message) + "\n", "text/plain; charset=utf-8");
  };
  service.log = [](const http::Request& req, const http::Response& res) {
    spdlog::debug("{} {} {}", req.method, req.path, res.status);
  };
  return service;
}

Gateway::Gateway(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Needed even after a plain run: destroying a std::thread that has not been joined ends the
// process. After an explicit stop() this call does nothing.
Gateway::~Gateway() { stop(); }

// Every error return comes before the I/O threads start, so a failed start only has to drop State,
// which closes what was opened so far.
std::expected<std::unique_ptr<Gateway>, std::string> Gateway::start(Config config) {
  if (config.test_control && !is_loopback_host(config.host)) {
    return std::unexpected("--test-control is refused unless --host is a loopback address");
  }
  auto state = std::make_unique<State>();
  state->config = std::move(config);
  // A reference to the stored configuration, not a copy: the parameter has been moved from, and
  // `cfg.clock` must show the wrapped clock installed further down.
  const auto& cfg = state->config;

  auto db = store::Database::open(cfg.db_path);
  if (!db) return std::unexpected(db.error());
  state->db = std::move(*db);
  // Migration has to come before seeding, which writes to the tables it sets up.
  if (auto migrated = store::migrate(*state->db); !migrated) {
    return std::unexpected(migrated.error());
  }
  // Seeding reports failure by exception, unlike its neighbours, so it is turned into the error
  // string that callers of start() expect.
  try {
    store::seed_if_empty(*state->db);
  } catch (const store::StoreError& error) {
    return std::unexpected(std::string("seeding failed: ") + error.what());
  }

  // Bound now, served once the routes exist: no connection is read before the I/O threads run.
  auto api = http::Server::listen(state->server_threads(), cfg.host, cfg.port, state->api_service(),
                                  cfg.http_limits);
  if (!api) return std::unexpected(api.error());
  state->api = std::move(*api);
  auto browser = http::Server::listen(
      state->server_threads(), cfg.host, cfg.browser_port,
      State::static_service(cfg.browser_dir, http::Fallback::index_html, false), cfg.http_limits);
  if (!browser) return std::unexpected(browser.error());
  state->browser = std::move(*browser);
  auto cdn = http::Server::listen(state->server_threads(), cfg.host, cfg.cdn_port,
                                  State::static_service(cfg.cdn_dir, http::Fallback::none, true),
                                  cfg.http_limits);
  if (!cdn) return std::unexpected(cdn.error());
  state->cdn = std::move(*cdn);
  // The ports are read back from the listeners because a configured port of 0 lets the system
  // choose one.
  const int port = state->api->port();
  const int browser_port = state->browser->port();

  const std::string browser_origin = "http://127.0.0.1:" + std::to_string(browser_port);
  // The certificate files are kept in the database's directory, so that directory has to be
  // writable when they are first made.
  auto tls_files = artifacts::ensure_test_authority(cfg.db_path.parent_path());
  if (!tls_files) return std::unexpected(tls_files.error());
  auto tls = artifacts::server_context(*tls_files);
  if (!tls) return std::unexpected(tls.error());
  // Bound after the browser listener because its service is given the browser origin, which
  // contains that listener's port.
  auto artifact_origin = http::Server::listen(
      state->server_threads(), cfg.host, cfg.artifact_port,
      artifacts::artifact_origin_service(
          *state->db, {cfg.browser_dir, browser_origin + " " + std::string(kAppOrigin)}),
      cfg.http_limits, std::move(*tls));
  if (!artifact_origin) return std::unexpected(artifact_origin.error());
  state->artifacts = std::move(*artifact_origin);
  const std::string artifact_base =
      "https://" + cfg.host + ":" + std::to_string(state->artifacts->port());
  // Has to wait for the bound ports, which go into the base addresses, and for the migrated store,
  // which holds the signing key.
  state->ctx.reset(new Context{*state->db,
                               state->config,
                               auth::load_or_create_signing_key(*state->db),
                               "http://" + cfg.host + ":" + std::to_string(port),
                               browser_origin,
                               browser_port,
                               artifact_base,
                               {},
                               {},
                               {}});
  // Every reader of the clock sees test control's moves; the scheduler looks again at each one.
  state->config.clock = [base = std::move(state->config.clock),
                         control = &state->ctx->clock_control] {
    return base() + control->offset();
  };
  state->scheduler = std::make_unique<schedules::Scheduler>(state->io, state->work, cfg.clock,
                                                            cfg.scheduler_period);
  state->ctx->clock_control.on_advance([scheduler = state->scheduler.get()] { scheduler->wake(); });
  state->cors = std::make_unique<http::CorsPolicy>(browser_origin);
  state->turns = std::make_unique<chat::TurnEngine>(
      *state->ctx, chat::EngineSettings{cfg.token_rate, cfg.stream_keep_alive});
  state->runs = std::make_unique<agents::RunEngine>(*state->ctx);
  // The API service reads this member at each request, so assigning it here is enough. No lock is
  // needed, as no I/O thread is running yet.
  state->router = build_router(cfg.test_control, *state->turns, *state->runs);
  // The raw pointers stay valid because the scheduler is declared after the context and the
  // engines and is destroyed before them.
  state->scheduler->add("automation schedules", [ctx = state->ctx.get(), runs = state->runs.get()](
                                                    schedules::TimePoint now) {
    flows::run_flow_schedules(*ctx, *runs, now);
  });

  // Must come before the threads: run() on a context without work returns at once, and the thread
  // would end.
  state->io_guard.emplace(state->io.get_executor());
  state->accept_guard.emplace(state->accept_io.get_executor());
  for (int i = 0; i < kIoThreads; ++i) {
    state->io_threads.emplace_back([io = &state->io] { io->run(); });
  }
  state->io_threads.emplace_back([io = &state->accept_io] { io->run(); });
  state->scheduler->start();
  spdlog::info("orvia-gateway on http://{}:{} (browser build :{}, CDN :{}, artifacts https :{})",
               cfg.host, port, browser_port, state->cdn->port(), state->artifacts->port());
  spdlog::info("artifact origin certificate authority (for clients to trust): {}",
               tls_files->ca_cert.string());
  return std::unique_ptr<Gateway>(new Gateway(std::move(state)));
}

int Gateway::port() const { return state_->api->port(); }
int Gateway::browser_port() const { return state_->browser->port(); }
int Gateway::cdn_port() const { return state_->cdn->port(); }
int Gateway::artifact_port() const { return state_->artifacts->port(); }
int Gateway::listen_backlog() const { return state_->api->kernel_backlog(); }

// Blocks until stop() lets the I/O threads end, and must not be called from one of them, since a
// thread cannot join itself. The joinable() test allows a repeated call after they have been
// joined.
void Gateway::wait() {
  for (auto& thread : state_->io_threads) {
    if (thread.joinable()) thread.join();
  }
}

// Turns end first (their streams then end too), then the listeners close their connections
// while the I/O threads still run, then the handlers finish and the I/O threads stop.
void Gateway::stop() {
  if (!state_ || state_->stopped) return;
  state_->stopped = true;
  // The scheduler goes first so that it cannot start new automation runs while the engines shut
  // down.
  if (state_->scheduler) state_->scheduler->stop();
  if (state_->turns) state_->turns->shutdown();
  if (state_->runs) state_->runs->shutdown();
  for (auto* server : {&state_->api, &state_->browser, &state_->cdn, &state_->artifacts}) {
    if (*server) (*server)->stop();
  }
  // join() lets handlers that are queued or running finish, and the I/O threads are still up to
  // take what they hand over.
  state_->work.join();
  state_->io_guard.reset();
  state_->accept_guard.reset();
  // Releasing the guards lets run() end once its work is done; stop() makes it return even if
  // something is still pending, so wait() cannot hang on a leftover operation.
  state_->io.stop();
  state_->accept_io.stop();
  wait();
}

}  // namespace orvia::gateway
