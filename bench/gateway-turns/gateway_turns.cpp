// Chunk delay of concurrently followed turn streams: each of --streams clients starts a long
// scripted turn, lets go of the send stream and follows the turn's event stream. A chunk's delay
// is how much later than its place on the stream's own schedule (one chunk per 1/rate seconds,
// aligned on the stream's least-late chunk) it arrived. The reference is a bare Beast server of
// the same process streaming the same number of frames on the same schedule, each stream paced
// by a timer on the same number of I/O threads: the floor of the gateway's HTTP stack.
#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gateway.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// The oid that run_gateway asks a token for; all streams then share that one token.
constexpr const char* kBen = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02";
// Streams start spread over this time, as users do.
constexpr auto kRampUp = std::chrono::milliseconds(1000);
// As many as the gateway reads and writes its connections with.
constexpr int kIoThreads = 1;

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;

// Both values must stay above zero, because the ramp-up is divided by one and the chunk period by
// the other; number() sees to that.
struct Settings {
  int streams = 200;
  int rate = 200;
};

struct Figures {
  double p50_ms = 0;
  double p99_ms = 0;
  double max_ms = 0;
  std::size_t chunks = 0;
  int failed_streams = 0;
};

// Arrival times of one stream's frames -> each frame's lateness against the stream's schedule.
void add_delays(const std::vector<Clock::time_point>& arrivals, double period_ms,
                std::vector<double>& out) {
  // A stream without frames adds no delays and shows up only through its ok flag. The return also
  // keeps front() and min_element off an empty vector.
  if (arrivals.empty()) return;
  std::vector<double> offsets;
  for (std::size_t k = 0; k < arrivals.size(); ++k) {
    const double at =
        std::chrono::duration<double, std::milli>(arrivals[k] - arrivals.front()).count();
    offsets.push_back(at - static_cast<double>(k) * period_ms);
  }
  // The least offset becomes zero lateness, so a late first frame does not make the later ones
  // look early. With a period of 5 ms and arrivals at 0, 4 and 12 ms the offsets are 0, -1 and 2,
  // which gives delays of 1, 0 and 3 ms.
  const double best = *std::ranges::min_element(offsets);
  for (const double offset : offsets) out.push_back(offset - best);
}

// Takes the delays by value because it sorts them.
Figures summarise(std::vector<double> delays, int failed) {
  Figures figures;
  figures.failed_streams = failed;
  figures.chunks = delays.size();
  // Without delays the figures stay zero; going on would wrap size() - 1 round and index an empty
  // vector.
  if (delays.empty()) return figures;
  std::ranges::sort(delays);
  // The rank is cut down to a whole index, with no interpolation: for 200 delays p99 is 0.99 * 199
  // = 197.01, so element 197 of the sorted list.
  const auto at = [&](double q) {
    return delays[static_cast<std::size_t>(q * static_cast<double>(delays.size() - 1))];
  };
  figures.p50_ms = at(0.50);
  figures.p99_ms = at(0.99);
  figures.max_ms = delays.back();
  return figures;
}

// Reads an event stream, recording when each frame that carries data arrived.
bool read_frames(httplib::Client& client, const std::string& path, const httplib::Headers& headers,
                 std::vector<Clock::time_point>& arrivals) {
  // Pieces from the network need not end where frames end, so an unfinished frame waits here for
  // the next callback.
  std::string buffer;
  bool done = false;
  const auto result = client.Get(path, headers, [&](const char* data, std::size_t length) {
    // Taken once per piece, before any parsing: frames that arrive together share one arrival
    // time.
    const auto now = Clock::now();
    buffer.append(data, length);
    std::size_t end = 0;
    while ((end = buffer.find("\n\n")) != std::string::npos) {
      const std::string frame = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      // Tested first so that the closing frame marks the end without counting as a chunk.
      if (frame.find("data: [DONE]") != std::string::npos) {
        // The leading newline means that the data line must follow another line of the frame, such
        // as its id or event. Frames without such a line are dropped and do not shift the schedule
        // index used by add_delays.
        done = true;
      } else if (frame.find("\ndata: ") != std::string::npos) {
        arrivals.push_back(now);
      }
    }
    return true;
  });
  if (!result) {
    std::fprintf(stderr, "stream %s: %s after %zu frames\n", path.c_str(),
                 httplib::to_string(result.error()).c_str(), arrivals.size());
  }
  // A stream ended well only with a complete answer, status 200 and the closing frame. One that
  // broke off fails, yet the frames it recorded stay in arrivals and still count towards the
  // delays.
  return result && result->status == 200 && done;
}

// Each stream's frame arrivals and whether it ended with its closing frame.
struct StreamRuns {
  std::vector<std::vector<Clock::time_point>> arrivals;
  // Threads write neighbouring elements at the same time, which char allows; vector<bool> packs
  // its elements into shared words, so those writes would race.
  std::vector<char> ok;
};

// Runs `follow(s, arrivals)` on one client thread per stream, each starting on its own place in
// the ramp-up, and waits for them all; `follow` answers whether its stream ended well.
template <class Follow>
StreamRuns follow_streams(int streams, Follow follow) {
  const auto count = static_cast<std::size_t>(streams);
  StreamRuns runs{std::vector<std::vector<Clock::time_point>>(count), std::vector<char>(count, 0)};
  // Starts a little in the future, so that threads can be created before the first of them is due.
  const auto start = Clock::now() + std::chrono::milliseconds(100);
  // Whole milliseconds: 200 streams start 5 ms apart, 300 streams 3 ms apart.
  const auto stagger = kRampUp / streams;
  {
    // Leaving this block joins every client, so runs is complete and no longer written to when it
    // is returned.
    std::vector<std::jthread> clients;
    for (int s = 0; s < streams; ++s) {
      // The index is copied because the loop goes on changing s; the rest is shared by reference
      // and outlives the threads.
      clients.emplace_back([&, s] {
        std::this_thread::sleep_until(start + stagger * s);
        const auto index = static_cast<std::size_t>(s);
        // Each thread touches only its own slot in both vectors, which were sized beforehand, so
        // no lock is needed.
        runs.ok[index] = follow(s, runs.arrivals[index]);
      });
    }
  }
  return runs;
}

// Pools the delays of all streams before ranking them, so the percentiles are over chunks and not
// over streams. The period is in milliseconds: 200 chunks per second gives 5.
Figures figures_of(const StreamRuns& runs, int rate) {
  std::vector<double> delays;
  int failed = 0;
  for (std::size_t s = 0; s < runs.arrivals.size(); ++s) {
    if (!runs.ok[s]) ++failed;
    add_delays(runs.arrivals[s], 1000.0 / rate, delays);
  }
  return summarise(std::move(delays), failed);
}

// Answers one connection whatever its request asks for. The coroutine owns the socket, so the
// connection closes when it finishes or throws.
asio::awaitable<void> stream_frames(asio::ip::tcp::socket socket, Clock::duration period,
                                    int frames) {
  boost::beast::flat_buffer buffer;
  bhttp::request<bhttp::string_body> request;
  co_await bhttp::async_read(socket, buffer, request, asio::use_awaitable);
  // 11 stands for HTTP/1.1, which chunked transfer needs.
  bhttp::response<bhttp::empty_body> head{bhttp::status::ok, 11};
  head.set(bhttp::field::content_type, "text/event-stream");
  head.chunked(true);
  bhttp::response_serializer<bhttp::empty_body> serializer{head};
  // Sends the header alone; the body follows as chunks written by hand below.
  co_await bhttp::async_write_header(socket, serializer, asio::use_awaitable);
  asio::steady_timer timer(socket.get_executor());
  auto next = Clock::now();
  for (int sent = 1; sent <= frames; ++sent) {
    // Deadlines advance from the previous deadline and not from the time of the last write, so one
    // slow write does not push back the rest. At 5 ms, a second frame sent at 12 instead of 10 ms
    // still leaves the third due at 15.
    timer.expires_at(next += period);
    co_await timer.async_wait(asio::use_awaitable);
    std::string frame = "id: " + std::to_string(sent) +
                        "\nevent: chunk\ndata: {\"payload\":{\"type\":\"text-delta\","
                        "\"id\":\"t\",\"delta\":\"word \"}}\n\n";
    // The closing frame travels in the last chunk, so the client records exactly `frames` arrivals
    // and then sees the end.
    if (sent == frames) frame += "data: [DONE]\n\n";
    // make_chunk refers to the text without copying it; frame lives until the write has finished
    // because the coroutine is suspended inside this loop step.
    co_await asio::async_write(socket, bhttp::make_chunk(asio::buffer(frame)), asio::use_awaitable);
  }
  // The empty chunk ends the body, which lets the client's Get return.
  co_await asio::async_write(socket, bhttp::make_chunk_last(), asio::use_awaitable);
}

// Holds the acceptor by reference, so the caller must keep it alive while connections are
// accepted.
asio::awaitable<void> accept_streams(asio::ip::tcp::acceptor& acceptor, Clock::duration period,
                                     int frames) {
  for (;;) {
    // as_tuple hands an error back as a value, so a failed accept ends the loop instead of
    // throwing.
    auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    // Without this, small frames could be held back to be joined with later ones, which would show
    // up as delay.
    socket.set_option(asio::ip::tcp::no_delay(true));
    // A separate coroutine per connection lets accepting go on while earlier streams are being
    // paced.
    asio::co_spawn(acceptor.get_executor(), stream_frames(std::move(socket), period, frames),
                   asio::detached);
  }
}

Figures run_reference(const Settings& settings, int frames) {
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / settings.rate));
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io);
  // Port 0 lets the system pick a free port, which is read back below for the clients.
  const asio::ip::tcp::endpoint any_port(asio::ip::make_address("127.0.0.1"), 0);
  acceptor.open(any_port.protocol());
  acceptor.bind(any_port);
  acceptor.listen(512);
  const int port = acceptor.local_endpoint().port();
  // Queued before the threads start: io.run() returns at once when it has no work.
  asio::co_spawn(io, accept_streams(acceptor, period, frames), asio::detached);
  std::vector<std::jthread> io_threads;
  for (int i = 0; i < kIoThreads; ++i) io_threads.emplace_back([&] { io.run(); });

  const auto runs =
      follow_streams(settings.streams, [&](int, std::vector<Clock::time_point>& arrivals) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(std::chrono::seconds(60));
        return read_frames(client, "/stream", {}, arrivals);
      });
  // The pending accept would keep io.run() busy for ever, so the context is stopped before clear()
  // joins its threads.
  io.stop();
  io_threads.clear();
  return figures_of(runs, settings.rate);
}

struct GatewayRun {
  Figures figures;
  // Tells run_reference how many frames to send, so that both servers stream the same amount.
  int frames_per_stream = 0;
};

GatewayRun run_gateway(const Settings& settings) {
  std::random_device random;
  // The random suffix keeps runs at the same time from sharing a database folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("orvia-gateway-turns-" + std::to_string(random()));
  std::filesystem::create_directories(dir);
  orvia::gateway::Config config;
  config.port = 0;
  config.browser_port = 0;
  config.cdn_port = 0;
  config.artifact_port = 0;
  config.db_path = dir / "gateway.db";
  config.browser_dir = dir;
  config.cdn_dir = dir;
  config.test_control = true;
  // Has to match the rate given to figures_of below, which judges lateness against that schedule.
  config.token_rate = settings.rate;
  auto started = orvia::gateway::Gateway::start(config);
  if (!started) {
    std::fprintf(stderr, "gateway did not start: %s\n", started.error().c_str());
    std::exit(1);
  }
  auto& gateway = **started;
  httplib::Client setup("127.0.0.1", gateway.port());
  const auto token_reply =
      setup.Post("/__test/token", Json{{"oid", kBen}}.dump(), "application/json");
  const std::string token = Json::parse(token_reply->body)["token"];
  const httplib::Headers auth = {{"Authorization", "Bearer " + token}};

  // Threads are created one after another before the clients start, so this work does not disturb
  // the measured streams.
  std::vector<std::string> threads;
  for (int s = 0; s < settings.streams; ++s) {
    const auto created = setup.Post("/chat/threads", auth, "{}", "application/json");
    threads.push_back(Json::parse(created->body)["thread"]["id"]);
  }

  const auto runs =
      follow_streams(settings.streams, [&](int s, std::vector<Clock::time_point>& arrivals) {
        const auto& thread = threads[static_cast<std::size_t>(s)];
        // Start the turn, take its id from the answer header and close the send stream.
        std::string turn_id;
        {
          httplib::Client client("127.0.0.1", gateway.port());
          client.set_read_timeout(std::chrono::seconds(60));
          httplib::Request request;
          request.method = "POST";
          request.path = "/chat/threads/" + thread + "/messages";
          request.headers = auth;
          request.headers.emplace("Content-Type", "application/json");
          request.body = Json{{"text", "a long answer"}}.dump();
          // Runs once the answer's header is in. Returning false cancels the request, so the body
          // of the send stream is left unread.
          request.response_handler = [&](const httplib::Response& res) {
            turn_id = res.get_header_value("X-Orvia-Turn-Id");
            return false;
          };
          const auto sent = client.send(request);
          // The cancelled request reports an error by design, so an error matters only when no
          // turn id was received.
          if (!sent && turn_id.empty()) {
            std::fprintf(stderr, "send: %s\n", httplib::to_string(sent.error()).c_str());
          }
        }
        if (turn_id.empty()) {
          std::fprintf(stderr, "turn of thread %s did not start\n", thread.c_str());
          return false;
        }
        httplib::Client follower("127.0.0.1", gateway.port());
        follower.set_read_timeout(std::chrono::seconds(60));
        return read_frames(follower, "/chat/threads/" + thread + "/turns/" + turn_id + "/events",
                           auth, arrivals);
      });
  std::size_t longest = 0;
  // Streams that failed may be short, so the longest one stands for the full length of a turn.
  for (const auto& mine : runs.arrivals) longest = std::max(longest, mine.size());
  const auto figures = figures_of(runs, settings.rate);
  // Destroys the gateway before its database folder is removed; the `gateway` reference must not
  // be used after this.
  started->reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return {figures, static_cast<int>(longest)};
}

// Text that does not parse leaves the fallback in place, and so does zero or a negative number.
// Only leading digits are needed: "12x" gives 12.
int number(const char* text, int fallback) {
  int value = fallback;
  std::from_chars(text, text + std::char_traits<char>::length(text), value);
  return value > 0 ? value : fallback;
}

void print(const char* name, const Figures& figures) {
  std::printf("%-34s p50 %7.2f ms   p99 %7.2f ms   max %8.2f ms   chunks %7zu   failed %d\n", name,
              figures.p50_ms, figures.p99_ms, figures.max_ms, figures.chunks,
              figures.failed_streams);
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  // Reads flags in pairs, so a last flag without a value is ignored and an unknown flag is skipped
  // together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--streams") settings.streams = number(argv[i + 1], settings.streams);
    if (flag == "--rate") settings.rate = number(argv[i + 1], settings.rate);
  }
  spdlog::set_level(spdlog::level::warn);
  std::printf("%d concurrent followed streams at %d chunks/s on loopback\n", settings.streams,
              settings.rate);
  // Runs first because the reference needs its frame count.
  const GatewayRun gateway = run_gateway(settings);
  print("orvia-gateway followed turns", gateway.figures);
  const Figures reference = run_reference(settings, gateway.frames_per_stream);
  print("reference: bare streaming server", reference);
  return gateway.figures.failed_streams == 0 && reference.failed_streams == 0 ? 0 : 1;
}
