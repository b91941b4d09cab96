#include "shell/gtk/trusted_origin_loads.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace orvia::shell::gtk {
namespace {

struct TrustedLoads {
  WebKitWebView* view;
  WebKitWebContext* context;
  TrustedOrigin trusted;
  std::vector<std::string> allowed;  // PEM of each certificate already allowed
};

std::string pem_of(GTlsCertificate* certificate) {
  gchar* pem = nullptr;
  g_object_get(certificate, "certificate-pem", &pem, nullptr);
  std::string text = pem != nullptr ? pem : "";
  g_free(pem);
  return text;
}

// The presented chain, leaf first, as far as the peer sent it.
std::vector<std::string> chain_of(GTlsCertificate* certificate) {
  std::vector<std::string> chain;
  for (GTlsCertificate* at = certificate; at != nullptr; at = g_tls_certificate_get_issuer(at)) {
    chain.push_back(pem_of(at));
  }
  return chain;
}

// Read at every check: the gateway makes its authority on first start, possibly after the shell.
std::string read_authority(const std::string& file) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return {};
  std::string text(contents, length);
  g_free(contents);
  return text;
}

void on_tls_failure(WebKitWebResource* resource, GTlsCertificate* certificate, GTlsCertificateFlags,
                    gpointer data) {
  auto* loads = static_cast<TrustedLoads*>(data);
  const char* uri = webkit_web_resource_get_uri(resource);
  const std::vector<std::string> chain = chain_of(certificate);
  const auto checked = check_presented_chain(loads->trusted, uri, chain,
                                             read_authority(loads->trusted.authority_file));
  if (!checked) {
    std::fprintf(stderr, "orvia-studio: refused the certificate of %s: %s\n",
                 loads->trusted.origin.c_str(), checked.error().c_str());
    return;
  }
  // A certificate allowed once and refused again is not retried: the page would reload forever.
  if (std::ranges::find(loads->allowed, chain.front()) != loads->allowed.end()) return;
  loads->allowed.push_back(chain.front());

  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return;
  webkit_web_context_allow_tls_certificate_for_host(loads->context, certificate,
                                                    g_uri_get_host(parsed));
  g_uri_unref(parsed);
  webkit_web_view_reload(loads->view);
}

void on_resource_load_started(WebKitWebView*, WebKitWebResource* resource,
                              WebKitURIRequest* request, gpointer data) {
  const auto* loads = static_cast<TrustedLoads*>(data);
  const std::string_view uri = webkit_uri_request_get_uri(request);
  if (!uri.starts_with(loads->trusted.origin + "/")) return;
  g_signal_connect(resource, "failed-with-tls-errors", G_CALLBACK(on_tls_failure), data);
}

}  // namespace

void trust_origin_loads(WebKitWebView* view, WebKitWebContext* context, TrustedOrigin trusted) {
  auto* loads = new TrustedLoads{view, context, std::move(trusted), {}};
  g_object_set_data_full(G_OBJECT(view), "orvia-trusted-origin", loads,
                         [](gpointer data) { delete static_cast<TrustedLoads*>(data); });
  g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), loads);
}

}  // namespace orvia::shell::gtk
