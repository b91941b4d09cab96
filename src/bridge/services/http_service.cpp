/*
 * Gives the page an HTTP client that runs natively. A call is first checked and decoded into a
 * request, then handed to the client with three callbacks. The head callback settles the call,
 * while the chunk and end callbacks stream the body over the call's channel. The page's
 * `requestId` ties a running request to a later cancel call.
 */
#include "bridge/services/http_service.hpp"

#include <memory>

#include "bridge/errors.hpp"
#include "text/base64.hpp"

namespace orvia::services {
namespace {

using shell::Json;

std::expected<HttpRequest, std::string> decode_request(const shell::Call& call) {
  const Json& args = call.args;
  const auto text = [&](std::string_view key) -> const Json* {
    const auto found = args.find(key);
    // Points into the call's arguments, or is null both when the key is missing and when its value
    // isn't a string. A numeric `method` therefore counts as absent and leaves the request's
    // default in place, whereas `url` turns the same null into an error.
    return found != args.end() && found->is_string() ? &*found : nullptr;
  };
  HttpRequest request;
  const Json* url = text("url");
  if (url == nullptr) return std::unexpected(argument_error(call.name, "url"));
  request.url = url->get<std::string>();
  if (const Json* method = text("method")) request.method = method->get<std::string>();

  if (const auto headers = args.find("headers"); headers != args.end() && !headers->is_null()) {
    if (!headers->is_array()) return std::unexpected(argument_error(call.name, "headers"));
    for (const Json& pair : *headers) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        return std::unexpected(argument_error(call.name, "headers"));
      }
      request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  if (const auto body = args.find("body"); body != args.end() && !body->is_null()) {
    // Stays empty both for a body that isn't a string and for base64 that can't be decoded, so the
    // one check below rejects either case.
    std::optional<std::string> bytes;
    if (body->is_string()) bytes = text::from_base64(body->get_ref<const std::string&>());
    if (!bytes) return std::unexpected(argument_error(call.name, "body"));
    request.body = std::move(*bytes);
  }
  return request;
}

Json head_json(const HttpHead& head) {
  // Starts as an array so that a response without headers yields `[]` rather than null. Pairs keep
  // repeated names, which an object would merge.
  Json headers = Json::array();
  for (const auto& [name, value] : head.headers) headers.push_back({name, value});
  return {{"status", head.status}, {"statusText", head.status_text}, {"headers", headers}};
}

void fetch(const shell::Call& call, shell::WindowShell& shell, HttpClient& client) {
  const auto id = call.args.find("requestId");
  if (id == call.args.end() || !id->is_string()) {
    call.respond.reject(argument_error(call.name, "requestId"));
    return;
  }
  if (!call.channel) {
    call.respond.reject("`" + call.name + "` needs a channel for the response body");
    return;
  }
  auto request = decode_request(call);
  if (!request) {
    call.respond.reject(request.error());
    return;
  }

  HttpEvents events{
      .on_head = [respond = call.respond](HttpHead head) { respond.resolve(head_json(head)); },
      .on_chunk =
          [&shell, channel = *call.channel](std::string_view chunk) {
            shell.deliver(channel, Json{{"chunk", text::to_base64(chunk)}}, false);
          },
      .on_end =
          [&shell, channel = *call.channel,
           respond = call.respond](std::optional<std::string> error) {
            if (error) {
              respond.reject(*error);  // no effect once the head has resolved the call
              shell.deliver(channel, Json{{"error", *error}}, true);
            } else {
              shell.deliver(channel, Json{{"end", true}}, true);
            }
          },
  };
  // A false return means the id is taken. The callbacks hold copies of the responder, so the call
  // can still be rejected here after they have been moved away.
  if (!client.start(id->get<std::string>(), std::move(*request), std::move(events))) {
    call.respond.reject("request " + id->get<std::string>() + " is already in flight");
  }
}

}  // namespace

// The handlers keep references to `shell` and `client`, so both must outlive the service map.
void add_http_service(StockServices& services, shell::WindowShell& shell, HttpClient& client) {
  services.emplace("http|fetch",
                   [&shell, &client](const shell::Call& call) { fetch(call, shell, client); });
  services.emplace("http|fetch_cancel", [&client](const shell::Call& call) {
    const auto id = call.args.find("requestId");
    if (id == call.args.end() || !id->is_string()) {
      call.respond.reject(argument_error(call.name, "requestId"));
      return;
    }
    call.respond.resolve(client.cancel(id->get_ref<const std::string&>()));
  });
}

}  // namespace orvia::services
