/*
 * Runs one blocking HTTP GET through libcurl and hands the body to the caller's handlers as it
 * arrives. The URL is checked first; then curl calls back into this code for body data and for
 * progress, and both callbacks share one Transfer record on the caller's stack. A callback that
 * ends the transfer notes its reason there, and http_get turns that note, the curl result or the
 * HTTP status into an error text. The text variant is a thin layer that collects the chunks into a
 * string.
 */
#include "updater/http_get.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace orvia::updater {
namespace {

constexpr long kConnectTimeoutMs = 10000;
constexpr long kMaxRedirects = 5;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

// Global initialisation must happen once before handles are used; call_once makes concurrent first
// transfers wait for it.
void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl allocates the returned string, so it is copied and then released with curl_free. A part
// that cannot be read gives nullopt.
std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

// An exact match on three spellings; curl returns an IPv6 host with its brackets.
bool is_loopback_host(std::string_view host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// Why a callback ended the transfer. curl itself would only report a generic write or callback
// error.
enum class Cut { none, by_handler, stopped, stalled };

struct Transfer {
  CURL* handle = nullptr;
  const HttpGetHandlers* handlers = nullptr;
  const TransferLimits* limits = nullptr;
  bool started = false;
  Cut cut = Cut::none;
  long rejected_status = 0;
  curl_off_t received = 0;
  // Starts at construction, so time spent waiting for the first byte counts towards the stall
  // limit too.
  std::chrono::steady_clock::time_point last_byte = std::chrono::steady_clock::now();
};

// Reached from the first accepted chunk and again after a successful transfer; the flag keeps
// on_start to one call. curl reports an unknown length as -1, which becomes nullopt.
void start_once(Transfer& transfer) {
  if (transfer.started) return;
  transfer.started = true;
  if (!transfer.handlers->on_start) return;
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  transfer.handlers->on_start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // Checked here rather than after the transfer so an error page never reaches the handlers.
  long status = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    transfer.rejected_status = status;
    // Makes curl abort the transfer; the status saved above explains why.
    return CURL_WRITEFUNC_ERROR;
  }
  start_once(transfer);
  if (!transfer.handlers->on_chunk(std::string_view(data, size * count))) {
    transfer.cut = Cut::by_handler;
    return CURL_WRITEFUNC_ERROR;
  }
  return size * count;
}

// Called by curl while the transfer runs, at least about once a second even when no data
// moves, so a stop request or a stall is noticed without waiting for the overall timeout.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.limits->stop.stop_requested()) {
    transfer.cut = Cut::stopped;
    return 1;
  }
  const auto now = std::chrono::steady_clock::now();
  // Any change in the count restarts the stall clock. A stall timeout of zero turns the check
  // below off.
  if (received != transfer.received) {
    transfer.received = received;
    transfer.last_byte = now;
  } else if (transfer.limits->stall_timeout.count() > 0 &&
             now - transfer.last_byte >= transfer.limits->stall_timeout) {
    transfer.cut = Cut::stalled;
    return 1;
  }
  return 0;
}

}  // namespace

std::expected<void, std::string> check_update_url(std::string_view url) {
  const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed ||
      curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return std::unexpected("update URL is not a valid URL: " + std::string(url));
  }
  const auto scheme = url_part(parsed.get(), CURLUPART_SCHEME);
  const auto host = url_part(parsed.get(), CURLUPART_HOST);
  if (scheme == "https") return {};
  // Plain http is accepted only for the local machine, and only as the starting URL.
  if (scheme == "http" && host && is_loopback_host(*host)) return {};
  return std::unexpected("update URL must use https: " + std::string(url));
}

std::expected<void, std::string> http_get(std::string_view url, const TransferLimits& limits,
                                          const HttpGetHandlers& handlers) {
  if (auto allowed = check_update_url(url); !allowed) return allowed;
  // A stop requested beforehand ends the call before any connection is made.
  if (limits.stop.stop_requested()) return std::unexpected("the update transfer was stopped");
  initialise_curl_once();
  const std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle) return std::unexpected("could not start an HTTP transfer");

  const std::string url_text(url);
  Transfer transfer{.handle = handle.get(), .handlers = &handlers, .limits = &limits};
  // curl writes its detailed message here during the transfer. It stays empty if curl has none,
  // and the generic text for the code is used instead.
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* const h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, url_text.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  // Redirects may go to https only, even when the first request was plain http to a loopback host.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  // curl takes 0 as no overall limit.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.overall_timeout.count()));
  // Keeps curl from using signals for timeouts, which would affect the whole process when several
  // threads run.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  // The progress callback is off by default; without this line stop requests and stalls would go
  // unnoticed.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode result = curl_easy_perform(h);
  // The callbacks' reasons are looked at before the curl code, because a transfer they cut also
  // ends in a curl error that says less.
  if (transfer.rejected_status != 0) {
    return std::unexpected("update server answered HTTP " +
                           std::to_string(transfer.rejected_status) + " for " + url_text);
  }
  switch (transfer.cut) {
    case Cut::none:
      break;
    case Cut::by_handler:
      return std::unexpected("update transfer was aborted");
    case Cut::stopped:
      return std::unexpected("the update transfer was stopped");
    case Cut::stalled:
      return std::unexpected("the update transfer stalled: no data for " +
                             std::to_string(limits.stall_timeout.count()) + " ms from " + url_text);
  }
  if (result != CURLE_OK) {
    const std::string reason = error_text[0] != '\0' ? error_text : curl_easy_strerror(result);
    return std::unexpected("update request to " + url_text + " failed: " + reason);
  }
  long status = 0;
  // on_body does not run for an empty body, so a 404 without content gets this far with CURLE_OK
  // and is refused here.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    return std::unexpected("update server answered HTTP " + std::to_string(status) + " for " +
                           url_text);
  }
  // A successful response with an empty body has not announced its start yet.
  start_once(transfer);
  return {};
}

std::expected<std::string, std::string> http_get_text(std::string_view url,
                                                      const TransferLimits& limits) {
  std::string body;
  // No on_start is needed, and the chunk handler accepts everything, so it never cuts the
  // transfer. On failure the part already collected is dropped.
  const HttpGetHandlers handlers{nullptr, [&body](std::string_view chunk) {
                                   body += chunk;
                                   return true;
                                 }};
  if (auto fetched = http_get(url, limits, handlers); !fetched) {
    return std::unexpected(fetched.error());
  }
  return body;
}

}  // namespace orvia::updater
