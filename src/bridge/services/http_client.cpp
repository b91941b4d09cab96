#include "bridge/services/http_client.hpp"

#include <curl/curl.h>

#include <utility>

namespace orvia::services {
namespace {

constexpr long kConnectTimeoutSeconds = 30;

struct Exchange {
  const std::atomic<bool>* cancelled;
  HttpEvents* events;
  HttpHead head;
  bool head_sent = false;

  void send_head() {
    if (head_sent) return;
    head_sent = true;
    events->on_head(std::move(head));
  }
};

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// Sees every header line of every response, including interim 1xx ones; a blank line ends one.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    exchange.head = HttpHead{};
    const auto code = line.find(' ');
    if (code != std::string_view::npos) {
      const auto reason = line.find(' ', code + 1);
      exchange.head.status = std::atol(std::string(line.substr(code + 1, 3)).c_str());
      if (reason != std::string_view::npos) exchange.head.status_text = trim(line.substr(reason));
    }
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    exchange.head.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  } else if (trim(line).empty() && exchange.head.status >= 200) {
    exchange.send_head();
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (exchange.cancelled->load()) return 0;
  exchange.send_head();
  exchange.events->on_chunk(std::string_view(data, size * count));
  return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Exchange*>(user)->cancelled->load() ? 1 : 0;
}

std::optional<std::string> perform(const HttpRequest& request, Exchange& exchange) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return "the HTTP client could not start";
  char error[CURL_ERROR_SIZE] = {};

  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) {
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  // No "Expect: 100-continue" round trip before a body.
  headers = curl_slist_append(headers, "Expect:");

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (request.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET" || !request.body.empty()) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);

  const CURLcode code = curl_easy_perform(easy);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);

  if (exchange.cancelled->load()) return std::string(kCancelledError);
  if (code != CURLE_OK) return error[0] != '\0' ? error : curl_easy_strerror(code);
  exchange.send_head();
  return std::nullopt;
}

}  // namespace

HttpClient::HttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

HttpClient::~HttpClient() {
  std::vector<std::shared_ptr<Transfer>> all;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, transfer] : running_) all.push_back(transfer);
    all.insert(all.end(), finished_.begin(), finished_.end());
  }
  for (auto& transfer : all) transfer->cancelled = true;
  for (auto& transfer : all) {
    if (transfer->worker.joinable()) transfer->worker.join();
  }
  curl_global_cleanup();
}

bool HttpClient::start(std::string id, HttpRequest request, HttpEvents events) {
  reap_finished();
  auto transfer = std::make_shared<Transfer>();
  std::lock_guard lock(mutex_);
  if (!running_.try_emplace(id, transfer).second) return false;
  transfer->worker =
      std::thread([this, id = std::move(id), raw = transfer.get(), request = std::move(request),
                   events = std::move(events)]() mutable {
        Exchange exchange{&raw->cancelled, &events, {}, false};
        auto outcome = perform(request, exchange);
        {
          // Out of the running set before the end is reported, so the id is free again by then.
          std::lock_guard done(mutex_);
          if (auto found = running_.find(id); found != running_.end()) {
            finished_.push_back(std::move(found->second));
            running_.erase(found);
          }
        }
        events.on_end(std::move(outcome));
        raw->finished = true;
      });
  return true;
}

bool HttpClient::cancel(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto found = running_.find(std::string(id));
  if (found == running_.end()) return false;
  found->second->cancelled = true;
  return true;
}

void HttpClient::reap_finished() {
  std::vector<std::shared_ptr<Transfer>> done;
  {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Transfer>> still_running;
    for (auto& transfer : finished_) {
      (transfer->finished ? done : still_running).push_back(std::move(transfer));
    }
    finished_ = std::move(still_running);
  }
  for (auto& transfer : done) transfer->worker.join();
}

}  // namespace orvia::services
