#include "shell/trusted_origin.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <memory>

#include "embedded/url.hpp"

namespace orvia::shell {
namespace {

using Cert = std::unique_ptr<X509, decltype(&X509_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Store = std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)>;

void free_certs(STACK_OF(X509) * certs) { sk_X509_pop_free(certs, X509_free); }
using Certs = std::unique_ptr<STACK_OF(X509), decltype(&free_certs)>;

Cert parse_pem(std::string_view pem) {
  const Bio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  return Cert(in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
}

// The host as a certificate names it: an IPv6 literal without its brackets.
std::string certificate_host(std::string_view url_host) {
  if (url_host.size() > 2 && url_host.front() == '[' && url_host.back() == ']') {
    url_host = url_host.substr(1, url_host.size() - 2);
  }
  return std::string(url_host);
}

}  // namespace

std::optional<std::string> authority_file_path(std::string_view relative_file,
                                               const std::function<const char*(const char*)>& env) {
  namespace fs = std::filesystem;
  const char* given = env("ORVIA_HOSTED_APPS_AUTHORITY");
  if (given != nullptr && *given != '\0') return std::string(given);
  const char* data_home = env("XDG_DATA_HOME");
  if (data_home != nullptr && *data_home == '/') return fs::path(data_home) / relative_file;
  const char* home = env("HOME");
  if (home == nullptr || *home != '/') return std::nullopt;
  return fs::path(home) / ".local" / "share" / relative_file;
}

std::expected<void, std::string> check_presented_chain(const TrustedOrigin& trusted,
                                                       std::string_view uri,
                                                       std::span<const std::string> chain_pem,
                                                       std::string_view authority_pem) {
  const auto url = embedded::parse_url(uri);
  if (!url || url->scheme != "https" || embedded::origin_of(*url) != trusted.origin) {
    return std::unexpected("not on the trusted origin");
  }
  if (chain_pem.empty()) return std::unexpected("no certificate was presented");
  const Cert authority = parse_pem(authority_pem);
  if (!authority) return std::unexpected("the authority file holds no certificate");
  const Cert leaf = parse_pem(chain_pem.front());
  const Certs intermediates(sk_X509_new_null(), free_certs);
  if (!leaf || !intermediates) return std::unexpected("the presented certificate is unreadable");
  for (const std::string& pem : chain_pem.subspan(1)) {
    Cert cert = parse_pem(pem);
    if (!cert || !sk_X509_push(intermediates.get(), cert.get())) {
      return std::unexpected("a presented issuer certificate is unreadable");
    }
    static_cast<void>(cert.release());
  }

  // A store holding the one authority and never the system's default paths.
  const Store store(X509_STORE_new(), X509_STORE_free);
  const StoreContext context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
  if (!store || !context || X509_STORE_add_cert(store.get(), authority.get()) != 1 ||
      X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1 ||
      X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER) != 1) {
    ERR_clear_error();
    return std::unexpected("cannot set up the certificate check");
  }
  X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
  const std::string host = certificate_host(url->host);
  // An address is matched against the certificate's IP names, anything else against its DNS names.
  const bool address = X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) == 1;
  ERR_clear_error();
  if (!address && X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size()) != 1) {
    ERR_clear_error();
    return std::unexpected("cannot check the host " + host);
  }
  if (X509_verify_cert(context.get()) != 1) {
    const int error = X509_STORE_CTX_get_error(context.get());
    ERR_clear_error();
    return std::unexpected(std::string("the certificate does not verify: ") +
                           X509_verify_cert_error_string(error));
  }
  return {};
}

}  // namespace orvia::shell
