#include "gateway.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <thread>

#include "auth/session.h"
#include "chat/routes/chat_routes.h"
#include "chat/turns/turn_engine.h"
#include "context.h"
#include "control/chat_control_routes.h"
#include "http/cors.h"
#include "http/responses.h"
#include "http/router.h"
#include "http/static_site.h"
#include "routes/routes.h"
#include "store/migrations.h"
#include "store/seed.h"

namespace orvia::gateway {

namespace {

bool is_loopback_host(const std::string& host) {
  return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

std::expected<int, std::string> bind(httplib::Server& server, const std::string& host, int port) {
  const int bound = port == 0                         ? server.bind_to_any_port(host)
                    : server.bind_to_port(host, port) ? port
                                                      : -1;
  if (bound <= 0) return std::unexpected("cannot listen on " + host + ":" + std::to_string(port));
  return bound;
}

// Every followed turn stream holds a worker for as long as it lasts.
constexpr std::size_t kApiThreads = 256;

http::Router build_router(bool test_control, chat::TurnEngine& turns) {
  http::Router router;
  routes::add_auth_routes(router);
  routes::add_profile_routes(router);
  routes::add_people_routes(router);
  routes::add_connection_routes(router);
  routes::add_announcement_routes(router);
  routes::add_tool_routes(router);
  routes::add_app_routes(router);
  routes::add_app_data_routes(router);
  routes::add_llm_routes(router);
  routes::add_chat_routes(router);
  chat::add_routes(router, turns);
  routes::add_telemetry_routes(router);
  if (test_control) {
    routes::add_test_control_routes(router);
    control::add_chat_control_routes(router);
  }
  return router;
}

bool is_test_control_path(const std::string& path) { return path.starts_with("/__test/"); }

}  // namespace

struct Gateway::State {
  Config config;
  std::unique_ptr<store::Database> db;
  std::unique_ptr<Context> ctx;
  std::unique_ptr<chat::TurnEngine> turns;
  http::Router router;
  std::unique_ptr<http::CorsPolicy> cors;
  httplib::Server api;
  httplib::Server browser;
  httplib::Server cdn;
  int port = 0;
  int browser_port = 0;
  int cdn_port = 0;
  std::vector<std::jthread> threads;

  void configure_api();
  void configure_static(httplib::Server& server, std::filesystem::path root,
                        http::Fallback fallback, bool open_cors);
};

void Gateway::State::configure_api() {
  // The server reads bodies up to the largest limit of any route; the router holds each route
  // to its own.
  api.set_payload_max_length(router.largest_body(config.max_body_bytes));
  api.new_task_queue = [] { return new httplib::ThreadPool(kApiThreads); };
  const auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
    cors->decorate(req, res);
    router.dispatch(req, res, *ctx);
  };
  api.Get(".*", dispatch);
  api.Post(".*", dispatch);
  api.Put(".*", dispatch);
  api.Patch(".*", dispatch);
  api.Delete(".*", dispatch);
  api.Options(".*", [this](const httplib::Request& req, httplib::Response& res) {
    cors->preflight(req, res);
  });
  api.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!config.test_control || is_test_control_path(req.path)) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    const auto fault = ctx->faults.take(req.method, req.path);
    if (!fault) return httplib::Server::HandlerResponse::Unhandled;
    if (fault->delay.count() > 0) std::this_thread::sleep_for(fault->delay);
    if (fault->status == 0) return httplib::Server::HandlerResponse::Unhandled;
    cors->decorate(req, res);
    http::send_error(res, fault->status, "injected fault");
    return httplib::Server::HandlerResponse::Handled;
  });
  // Runs for every answer of 400 and above, including those the server makes by itself
  // (413, unparsable requests): give them the JSON error body and the CORS headers too.
  api.set_error_handler(httplib::Server::HandlerWithResponse(
      [this](const httplib::Request& req, httplib::Response& res) {
        cors->decorate(req, res);
        // Answers of our own always carry a type (their bodies may be streamed); only the
        // server's own refusals (unrouted path, oversized request, …) get the generic text.
        if (!res.has_header("Content-Type")) {
          http::send_error(res, res.status, http::status_error_text(res.status));
        }
        return httplib::Server::HandlerResponse::Handled;
      }));
  api.set_exception_handler(
      [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          spdlog::error("{} {} failed: {}", req.method, req.path, e.what());
        } catch (...) {
          spdlog::error("{} {} failed", req.method, req.path);
        }
        cors->decorate(req, res);
        http::send_error(res, 500, "internal error");
      });
  // Runs just before the answer is written (errors included), so a test that reads the log
  // after its answer always finds its own request there.
  api.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    spdlog::debug("{} {} {}", req.method, req.path, res.status);
    if (!config.test_control || is_test_control_path(req.path)) return;
    control::LoggedRequest entry{req.method, req.path, res.status, {}};
    for (const auto& [name, value] : req.headers) {
      if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
          name != "LOCAL_PORT") {
        entry.headers.emplace_back(name, value);
      }
    }
    ctx->request_log.record(std::move(entry));
  });
}

void Gateway::State::configure_static(httplib::Server& server, std::filesystem::path root,
                                      http::Fallback fallback, bool open_cors) {
  server.Get(".*",
             [root, fallback, open_cors](const httplib::Request& req, httplib::Response& res) {
               http::serve_static(req, res, root, fallback);
               // Public, credential-free assets loaded as module scripts from other origins.
               if (open_cors) res.set_header("Access-Control-Allow-Origin", "*");
             });
  const auto refuse = [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Allow", "GET, HEAD");
    res.status = 405;
    res.set_content("method not allowed\n", "text/plain; charset=utf-8");
  };
  server.Post(".*", refuse);
  server.Put(".*", refuse);
  server.Patch(".*", refuse);
  server.Delete(".*", refuse);
  server.set_payload_max_length(0);
}

Gateway::Gateway(std::unique_ptr<State> state) : state_(std::move(state)) {}

Gateway::~Gateway() { stop(); }

std::expected<std::unique_ptr<Gateway>, std::string> Gateway::start(Config config) {
  if (config.test_control && !is_loopback_host(config.host)) {
    return std::unexpected("--test-control is refused unless --host is a loopback address");
  }
  auto state = std::make_unique<State>();
  state->config = std::move(config);
  const auto& cfg = state->config;

  auto db = store::Database::open(cfg.db_path);
  if (!db) return std::unexpected(db.error());
  state->db = std::move(*db);
  if (auto migrated = store::migrate(*state->db); !migrated) {
    return std::unexpected(migrated.error());
  }
  try {
    store::seed_if_empty(*state->db);
  } catch (const store::StoreError& error) {
    return std::unexpected(std::string("seeding failed: ") + error.what());
  }

  // Set before binding so accepted sockets inherit it: without it small answers wait on Nagle
  // and delayed ACKs (about 40 ms each on loopback).
  // SO_REUSEADDR without cpp-httplib's default SO_REUSEPORT: a second gateway on the same port must
  // fail to bind instead of silently sharing connections (and signing tokens with another key).
  for (auto* server : {&state->api, &state->browser, &state->cdn}) {
    server->set_tcp_nodelay(true);
    server->set_socket_options([](socket_t sock) {
      const int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
  }
  auto port = bind(state->api, cfg.host, cfg.port);
  if (!port) return std::unexpected(port.error());
  auto browser_port = bind(state->browser, cfg.host, cfg.browser_port);
  if (!browser_port) return std::unexpected(browser_port.error());
  auto cdn_port = bind(state->cdn, cfg.host, cfg.cdn_port);
  if (!cdn_port) return std::unexpected(cdn_port.error());
  state->port = *port;
  state->browser_port = *browser_port;
  state->cdn_port = *cdn_port;

  const std::string browser_origin = "http://127.0.0.1:" + std::to_string(*browser_port);
  state->ctx.reset(new Context{*state->db,
                               state->config,
                               auth::load_or_create_signing_key(*state->db),
                               "http://" + cfg.host + ":" + std::to_string(*port),
                               browser_origin,
                               *browser_port,
                               {},
                               {}});
  state->cors = std::make_unique<http::CorsPolicy>(browser_origin);
  state->turns = std::make_unique<chat::TurnEngine>(
      *state->ctx, chat::EngineSettings{cfg.token_rate, cfg.stream_keep_alive});
  state->router = build_router(cfg.test_control, *state->turns);
  state->configure_api();
  state->configure_static(state->browser, cfg.browser_dir, http::Fallback::index_html, false);
  state->configure_static(state->cdn, cfg.cdn_dir, http::Fallback::none, true);

  for (auto* server : {&state->api, &state->browser, &state->cdn}) {
    state->threads.emplace_back([server] { server->listen_after_bind(); });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (auto* server : {&state->api, &state->browser, &state->cdn}) {
    while (!server->is_running()) {
      if (std::chrono::steady_clock::now() > deadline) {
        return std::unexpected("the listeners did not start");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  spdlog::info("orvia-gateway on http://{}:{} (browser build :{}, CDN :{})", cfg.host, *port,
               *browser_port, *cdn_port);
  return std::unique_ptr<Gateway>(new Gateway(std::move(state)));
}

int Gateway::port() const { return state_->port; }
int Gateway::browser_port() const { return state_->browser_port; }
int Gateway::cdn_port() const { return state_->cdn_port; }

void Gateway::wait() {
  for (auto& thread : state_->threads) {
    if (thread.joinable()) thread.join();
  }
}

void Gateway::stop() {
  if (!state_) return;
  if (state_->turns) state_->turns->shutdown();
  state_->api.stop();
  state_->browser.stop();
  state_->cdn.stop();
  wait();
}

}  // namespace orvia::gateway
