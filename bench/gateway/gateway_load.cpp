// Loopback load on an in-process gateway: requests per second and p50/p99 latency for the
// profile read and an app-data write-then-read, next to a bare cpp-httplib server answering a
// constant (the floor of this machine and HTTP stack, measured in the same run).
#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gateway.h"

namespace {

using Clock = std::chrono::steady_clock;
using Request = std::function<bool(httplib::Client&, int client_index, long iteration)>;

// Failed requests are part of the rate and the percentiles too; failures only says how many there
// were.
struct Figures {
  double per_second = 0;
  double p50_ms = 0;
  double p99_ms = 0;
  long failures = 0;
};

// Each client sends its next request only when the last one has been answered, so the load is set
// by the number of clients and the rate falls as latency rises.
Figures measure(int port, int clients, std::chrono::seconds duration, const Request& request) {
  // One slot per client, sized beforehand, lets the threads record without a lock. The slots are
  // merged only after the block below has joined them all.
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::vector<long> failures(static_cast<std::size_t>(clients), 0);
  const auto end = Clock::now() + duration;
  {
    std::vector<std::jthread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        auto& mine = latencies[static_cast<std::size_t>(c)];
        // The deadline is checked between requests, so one begun just before it is finished and
        // counted.
        for (long i = 0; Clock::now() < end; ++i) {
          const auto started = Clock::now();
          const bool ok = request(client, c, i);
          // Recorded before looking at ok, so failures are timed as well.
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
          if (!ok) ++failures[static_cast<std::size_t>(c)];
        }
      });
    }
  }
  std::vector<double> all;
  for (const auto& one : latencies) all.insert(all.end(), one.begin(), one.end());
  std::ranges::sort(all);
  Figures figures;
  // Nothing recorded means zero figures; the ranks below need at least one element.
  if (all.empty()) return figures;
  // Cuts the rank down to an index: of 500 latencies p99 is 0.99 * 499 = 494.01, so element 494.
  const auto at = [&](double q) { return all[static_cast<std::size_t>(q * (all.size() - 1))]; };
  // Uses the planned duration: 20000 requests in a 5 s scenario give 4000 per second.
  figures.per_second = static_cast<double>(all.size()) / static_cast<double>(duration.count());
  figures.p50_ms = at(0.50);
  figures.p99_ms = at(0.99);
  for (const long f : failures) figures.failures += f;
  return figures;
}

// Signs in in two steps: the login answer carries a code in its Location header, and the exchange
// turns that code into a token. An empty string means that a step failed, which main checks.
std::string sign_in(int port, const std::string& oid) {
  httplib::Client client("127.0.0.1", port);
  // Nothing has to listen here, because the client reads the redirect's header and does not follow
  // it.
  const std::string redirect = "http://127.0.0.1:5123/callback/0123456789abcdef0123456789abcdef";
  auto chosen =
      client.Post("/auth/login", httplib::Params{{"redirect_uri", redirect}, {"oid", oid}});
  if (!chosen) return {};
  const auto location = chosen->get_header_value("Location");
  // Skips the five characters of "code=" and takes all that follows, so the code has to come last
  // in the address: "?code=abc" gives "abc".
  const auto code = location.substr(location.find("code=") + 5);
  auto exchanged =
      client.Post("/auth/exchange", nlohmann::json{{"code", code}}.dump(), "application/json");
  if (!exchanged || exchanged->status != 200) return {};
  return nlohmann::json::parse(exchanged->body).value("token", "");
}

// The first match wins, and a flag at the very end has no value and is passed over. Text that is
// not a number leaves the fallback.
int argument(int argc, char** argv, std::string_view flag, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] == flag) {
      int value = fallback;
      std::from_chars(argv[i + 1], argv[i + 1] + std::strlen(argv[i + 1]), value);
      return value;
    }
  }
  return fallback;
}

void print(const char* name, const Figures& f) {
  std::printf("%-28s %10.0f req/s   p50 %7.3f ms   p99 %7.3f ms   failures %ld\n", name,
              f.per_second, f.p50_ms, f.p99_ms, f.failures);
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argument(argc, argv, "--clients", 4);
  const std::chrono::seconds duration(argument(argc, argv, "--seconds", 5));
  spdlog::set_level(spdlog::level::warn);

  std::random_device random;
  const auto dir =
      std::filesystem::temp_directory_path() / ("orvia-gateway-load-" + std::to_string(random()));
  orvia::gateway::Config config;
  config.port = 0;
  config.browser_port = 0;
  config.cdn_port = 0;
  config.artifact_port = 0;
  config.db_path = dir / "gateway.db";
  auto gateway = orvia::gateway::Gateway::start(config);
  if (!gateway) {
    std::fprintf(stderr, "cannot start the gateway: %s\n", gateway.error().c_str());
    return 1;
  }
  // The configuration asks for port 0, so the port in use is read back from the gateway.
  const int port = (*gateway)->port();
  const std::string token = sign_in(port, "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02");
  if (token.empty()) {
    std::fprintf(stderr, "sign-in failed\n");
    return 1;
  }
  const httplib::Headers headers = {{"Authorization", "Bearer " + token},
                                    {"X-Orvia-App", "load-test"}};

  httplib::Server bare;
  // Set on the clients as well, so that waiting to fill packets does not blur the floor.
  bare.set_tcp_nodelay(true);
  bare.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
  // Binding before the thread starts makes the port known here; the loop below then waits until
  // the server is running before load is sent.
  const int bare_port = bare.bind_to_any_port("127.0.0.1");
  std::jthread bare_thread([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::printf("%d clients, %lld s per scenario, loopback\n", clients,
              static_cast<long long>(duration.count()));
  // The scenarios run one after another, so they do not compete with each other for the machine.
  print("reference: bare GET",
        measure(bare_port, clients, duration, [](httplib::Client& c, int, long) {
          auto r = c.Get("/ping");
          return r && r->status == 200;
        }));
  print("GET /api/me", measure(port, clients, duration, [&](httplib::Client& c, int, long) {
          auto r = c.Get("/api/me", headers);
          return r && r->status == 200;
        }));
  // Both calls together are one request in the figures, so its latency covers two round trips.
  print("app-data PUT+GET",
        measure(port, clients, duration, [&](httplib::Client& c, int client, long i) {
          // A key per client keeps clients from overwriting each other's value.
          const std::string path = "/api/app-data/load/k" + std::to_string(client);
          // The value changes with every iteration: the eighth request sends {"value":{"n":7}}.
          const std::string body = "{\"value\":{\"n\":" + std::to_string(i) + "}}";
          auto put = c.Put(path, headers, body, "application/json");
          auto got = c.Get(path, headers);
          return put && put->status == 200 && got && got->status == 200;
        }));
  // Makes listen_after_bind return; otherwise joining bare_thread at the end of main would never
  // finish.
  bare.stop();
  (*gateway)->stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
