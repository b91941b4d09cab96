#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "testing/running_gateway.h"

namespace orvia::gateway::chat::testing {

using Json = nlohmann::ordered_json;

inline constexpr const char* kBen = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02";
inline constexpr const char* kChiara = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c03";

struct Reply {
  int status = 0;
  Json body;
};

struct Frame {
  std::optional<std::int64_t> id;
  std::string event;
  std::string data;
  bool comment = false;
};

// What a client read from one event-stream connection.
struct Stream {
  int status = 0;
  std::string turn_id;  // X-Orvia-Turn-Id
  std::vector<Frame> frames;
  bool done = false;  // ended with [DONE]
  std::string error;  // the body of a refusal

  // The chunks carried by the data frames (unwrapping {"payload": …} on followed streams).
  std::vector<Json> chunks() const;
  std::vector<std::int64_t> ids() const;
  std::int64_t last_id() const;
};

// Called for every frame as it arrives; returning false stops reading.
using FrameHandler = std::function<bool(const Frame&)>;

struct ChatGatewayOptions {
  double token_rate = 5000;
  std::chrono::milliseconds keep_alive{15000};
};

// The test gateway with test control, and helpers for the chat routes.
class ChatGateway {
 public:
  explicit ChatGateway(ChatGatewayOptions options = {});

  std::string token(const std::string& oid) const;
  httplib::Client client() const;
  const std::filesystem::path& db_path() const { return db_path_; }
  int artifact_port() const { return gateway_.artifact_port(); }
  // The authority a client trusts for the artifact origin.
  std::filesystem::path artifact_authority() const;
  void stop();
  void start();
  // Ends the gateway as a kill would: the database keeps only what had been committed at the
  // call, not what a graceful stop would still write. Start it again with start().
  void crash();
  // Moves the gateway's clock forward.
  void advance(std::chrono::seconds by) { gateway_.advance(by); }
  // Runs statements on the database of a stopped gateway.
  void run_sql(const std::string& sql) const;

  Reply call(const std::string& method, const std::string& path, const std::string& token,
             const Json& body = nullptr) const;
  // A new thread of the user; its id.
  std::string new_thread(const std::string& token, const Json& body = Json::object()) const;
  Stream send(const std::string& thread_id, const std::string& token, const Json& body,
              const FrameHandler& on_frame = {}) const;
  Stream follow(const std::string& thread_id, const std::string& turn_id, const std::string& token,
                std::optional<std::int64_t> after, const FrameHandler& on_frame = {}) const;
  // Cuts the next matching stream after `events` events.
  void drop_next_stream(const std::string& path_glob, int events) const;
  // How many times each tool call of the thread ran: {callId: count}.
  std::map<std::string, std::int64_t> tool_runs(const std::string& thread_id) const;

 private:
  Stream read_stream(httplib::Request request, const FrameHandler& on_frame) const;

  gateway::testing::RunningGateway gateway_;
  std::filesystem::path db_path_;
};

}  // namespace orvia::gateway::chat::testing
