/*
 * Serves the app's private URI scheme from a callback instead of the network. Registration hands
 * WebKit a pointer to the callback; each request then passes its path to it and turns the returned
 * asset into a response with status, type, headers and body. The callback object is not copied, so
 * it must outlive the context's requests.
 */
#include "shell/gtk/app_scheme.hpp"

#include <libsoup/soup.h>
#include <strings.h>

#include <algorithm>

namespace orvia::shell::gtk {
namespace {

// Sizes are compared first, since strncasecmp alone would accept a longer header that merely
// starts with the name.
bool has_header(const Asset& asset, std::string_view name) {
  return std::ranges::any_of(asset.headers, [&](const Header& header) {
    return header.first.size() == name.size() &&
           strncasecmp(header.first.data(), name.data(), name.size()) == 0;
  });
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& serve = *static_cast<const std::function<Asset(std::string_view)>*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  Asset asset = serve(path != nullptr ? path : "/");

  const gsize size = asset.body.size();
  // g_bytes_new copies the body, so WebKit can go on reading the stream after `asset` is gone.
  GBytes* bytes = g_bytes_new(asset.body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(asset.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, asset.mime.c_str());

  // With nosniff, stylesheets and workers are refused unless Content-Type is also a header.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // An asset's own Content-Type wins; adding both would send the header twice.
  if (!has_header(asset, "Content-Type")) {
    soup_message_headers_append(headers, "Content-Type", asset.mime.c_str());
  }
  for (const auto& [name, value] : asset.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // The response takes ownership of `headers`, hence no unref here.
  webkit_uri_scheme_response_set_http_headers(response, headers);

  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const std::string& scheme,
                         const std::function<Asset(std::string_view)>* serve) {
  // The const_cast is only there to fit gpointer; answer() casts back to const.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer,
                                         const_cast<std::function<Asset(std::string_view)>*>(serve),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace orvia::shell::gtk
