/*
 * Drives a test gateway over loopback HTTP and also works on its SQLite file directly. Plain JSON
 * requests go through call, while send and follow build stream requests and hand them to
 * read_stream, which cuts the arriving bytes into frames with take_frames and collects them in a
 * Stream. Every request opens a new client on the gateway's current port. A lost connection does
 * not throw in call or read_stream; helpers that need a particular status check it and throw.
 */
#include "chat/testing/chat_gateway.h"

#include <sqlite3.h>

#include <stdexcept>

#include "artifacts/test_authority.h"

namespace orvia::gateway::chat::testing {

namespace {

// Splits complete frames off the front of `buffer`.
std::vector<Frame> take_frames(std::string& buffer) {
  std::vector<Frame> frames;
  std::size_t end = 0;
  // A blank line ends a frame. An incomplete tail stays in the buffer for the next call, so a
  // frame split across network reads is parsed once it is whole: "id: 4\ndata: a\n\nda" yields one
  // frame and leaves "da".
  while ((end = buffer.find("\n\n")) != std::string::npos) {
    const std::string text = buffer.substr(0, end);
    buffer.erase(0, end + 2);
    Frame frame;
    std::size_t start = 0;
    // After the last line, start is one past text.size(), which ends the loop. For a one-character
    // text, line_end is 1 and start becomes 2.
    while (start <= text.size()) {
      auto line_end = text.find('\n', start);
      if (line_end == std::string::npos) line_end = text.size();
      const std::string line = text.substr(start, line_end - start);
      start = line_end + 1;
      if (line.starts_with(":")) {
        frame.comment = true;
      } else if (line.starts_with("id: ")) {
        frame.id = std::stoll(line.substr(4));
      } else if (line.starts_with("event: ")) {
        frame.event = line.substr(7);
      } else if (line.starts_with("data: ")) {
        // Several data lines in one frame are joined by newlines, so "data: a" and "data: b" give
        // "a\nb".
        frame.data += (frame.data.empty() ? "" : "\n") + line.substr(6);
      }
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace

std::vector<Json> Stream::chunks() const {
  std::vector<Json> out;
  for (const auto& frame : frames) {
    // These frames carry no JSON, and parsing them would throw.
    if (frame.comment || frame.data.empty() || frame.data == "[DONE]") continue;
    auto data = Json::parse(frame.data);
    // A "chunk" event wraps its content in a payload field; other events are returned whole.
    out.push_back(frame.event == "chunk" ? data["payload"] : data);
  }
  return out;
}

// Frames without an id are skipped, so positions here need not match positions in frames.
std::vector<std::int64_t> Stream::ids() const {
  std::vector<std::int64_t> out;
  for (const auto& frame : frames) {
    if (frame.id) out.push_back(*frame.id);
  }
  return out;
}

// Gives the id that arrived last, not the largest, and 0 when no frame had one.
std::int64_t Stream::last_id() const {
  const auto all = ids();
  return all.empty() ? 0 : all.back();
}

// The chat routes' own body limit is the gateway's default, not the smaller one of the other
// gateway tests.
ChatGateway::ChatGateway(ChatGatewayOptions options)
    : gateway_({.test_control = true,
                .token_rate = options.token_rate,
                .stream_keep_alive = options.keep_alive,
                .max_body_bytes = Config{}.max_body_bytes}),
      db_path_(gateway_.db_path()) {}

std::filesystem::path ChatGateway::artifact_authority() const {
  return artifacts::tls_files_in(gateway_.dir()).ca_cert;
}

void ChatGateway::start() { gateway_.start(); }

void ChatGateway::stop() { gateway_.stop(); }

// Puts back the database as it was before shutdown, so anything stop() writes is lost, as in a
// sudden death. The snapshot must therefore be taken while the gateway still runs. The gateway is
// left stopped.
void ChatGateway::crash() {
  const auto snapshot = gateway_.dir() / "snapshot.db";
  sqlite3* db = nullptr;
  if (sqlite3_open(db_path_.c_str(), &db) != SQLITE_OK) throw std::runtime_error("no database");
  // VACUUM INTO writes one consistent file that includes content still in the write-ahead log. It
  // refuses a non-empty target; the rename below frees the name for another crash.
  const std::string sql = "VACUUM INTO '" + snapshot.string() + "'";
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("database not copied");
  stop();
  // The old log files must go too, or SQLite could pair them with the replaced database. Removing
  // a file that does not exist is not an error.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(db_path_.string() + suffix);
  }
  std::filesystem::rename(snapshot, db_path_);
}

void ChatGateway::run_sql(const std::string& sql) const {
  sqlite3* db = nullptr;
  if (sqlite3_open(db_path_.c_str(), &db) != SQLITE_OK) throw std::runtime_error("no database");
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The message is copied before SQLite's buffer is freed; it is null when the statement succeeds.
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("sql refused: " + message);
}

httplib::Client ChatGateway::client() const {
  httplib::Client client("127.0.0.1", gateway_.port());
  client.set_connection_timeout(std::chrono::seconds(5));
  // Limits each wait for data, not the whole stream, so a long stream survives as long as bytes
  // keep coming.
  client.set_read_timeout(std::chrono::seconds(20));
  return client;
}

std::string ChatGateway::token(const std::string& oid) const {
  const auto reply = call("POST", "/__test/token", "", Json{{"oid", oid}});
  if (reply.status != 200) throw std::runtime_error("no token for " + oid);
  return reply.body.value("token", "");
}

Reply ChatGateway::call(const std::string& method, const std::string& path,
                        const std::string& token, const Json& body) const {
  httplib::Request request;
  request.method = method;
  request.path = path;
  if (!token.empty()) request.headers.emplace("Authorization", "Bearer " + token);
  if (!body.is_null()) {
    request.body = body.dump();
    request.headers.emplace("Content-Type", "application/json");
  }
  auto http = client();
  const auto result = http.send(request);
  // No response at all gives a default Reply instead of an exception.
  if (!result) return {};
  // With exceptions off, a body that is not JSON becomes a discarded value and the status stays
  // readable.
  return {result->status, Json::parse(result->body, nullptr, false)};
}

std::string ChatGateway::new_thread(const std::string& token, const Json& body) const {
  const auto reply = call("POST", "/chat/threads", token, body);
  if (reply.status != 201) throw std::runtime_error("thread not created");
  return reply.body["thread"].value("id", "");
}

Stream ChatGateway::read_stream(httplib::Request request, const FrameHandler& on_frame) const {
  Stream stream;
  std::string buffer;
  std::string raw;
  bool stopped = false;
  request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t,
                                 std::uint64_t) {
    // take_frames consumes buffer, so raw keeps the full body for the error text.
    raw.append(data, length);
    buffer.append(data, length);
    for (auto& frame : take_frames(buffer)) {
      if (frame.data == "[DONE]") stream.done = true;
      stream.frames.push_back(frame);
      // A false from the handler cancels the transfer only after this batch: later frames already
      // in the buffer are still stored and passed on.
      if (on_frame && !on_frame(frame)) stopped = true;
    }
    return !stopped;
  };
  // Headers are kept as they arrive: a connection cut mid-stream gives no result.
  request.response_handler = [&](const httplib::Response& response) {
    stream.status = response.status;
    stream.turn_id = response.get_header_value("X-Orvia-Turn-Id");
    return true;
  };
  auto http = client();
  // The result is ignored because status and frames are already in stream, and a cancelled
  // transfer also reports an error.
  http.send(request);
  if (stream.status != 200) stream.error = raw;
  // Without the header, the first turn status chunk supplies the id.
  if (stream.turn_id.empty()) {
    for (const auto& chunk : stream.chunks()) {
      if (chunk.value("type", "") == "data-turn-status") {
        stream.turn_id = chunk["data"].value("turnId", "");
        break;
      }
    }
  }
  return stream;
}

Stream ChatGateway::send(const std::string& thread_id, const std::string& token, const Json& body,
                         const FrameHandler& on_frame) const {
  httplib::Request request;
  request.method = "POST";
  request.path = "/chat/threads/" + thread_id + "/messages";
  request.headers.emplace("Authorization", "Bearer " + token);
  request.headers.emplace("Content-Type", "application/json");
  request.body = body.dump();
  return read_stream(std::move(request), on_frame);
}

// An absent after leaves the query out, while 0 is sent as "?after=0".
Stream ChatGateway::follow(const std::string& thread_id, const std::string& turn_id,
                           const std::string& token, std::optional<std::int64_t> after,
                           const FrameHandler& on_frame) const {
  httplib::Request request;
  request.method = "GET";
  request.path = "/chat/threads/" + thread_id + "/turns/" + turn_id + "/events" +
                 (after ? "?after=" + std::to_string(*after) : "");
  request.headers.emplace("Authorization", "Bearer " + token);
  request.headers.emplace("Accept", "text/event-stream");
  return read_stream(std::move(request), on_frame);
}

void ChatGateway::drop_next_stream(const std::string& path_glob, int events) const {
  const auto reply =
      call("POST", "/__test/faults", "", Json{{"path", path_glob}, {"dropAfterEvents", events}});
  if (reply.status != 200) throw std::runtime_error("fault not added");
}

std::map<std::string, std::int64_t> ChatGateway::tool_runs(const std::string& thread_id) const {
  const auto reply = call("GET", "/__test/chat/tool-runs?threadId=" + thread_id, "");
  if (reply.status != 200) throw std::runtime_error("tool runs not read");
  std::map<std::string, std::int64_t> counts;
  // A repeated callId overwrites the earlier count; counts are not summed.
  for (const auto& run : reply.body["runs"]) {
    counts[run.value("callId", "")] = run.value("count", std::int64_t{0});
  }
  return counts;
}

}  // namespace orvia::gateway::chat::testing
