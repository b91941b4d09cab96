#pragma once

#include "bridge/services/http_client.hpp"
#include "bridge/services/stock_service.hpp"

namespace orvia::services {

// "http|fetch": args `requestId`, `url`, `method`, `headers` ([name, value] pairs) and `body`
// (base64 or null). Resolves with `{status, statusText, headers}` once the head arrives; the body
// follows on the call's channel as `{chunk: base64}` messages and ends with `{end: true}` or
// `{error: text}`. "http|fetch_cancel": args `requestId`.
void add_http_service(StockServices& services, shell::WindowShell& shell, HttpClient& client);

}  // namespace orvia::services
