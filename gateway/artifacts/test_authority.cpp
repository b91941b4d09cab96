/*
 * Keeps a local certificate authority and the loopback server certificate it signed as PEM files,
 * and builds the TLS context that presents the latter. ensure_test_authority loads both pairs,
 * replaces whichever is missing, mismatched or near its end, and saves the new ones; replacing the
 * authority forces a new server certificate too. Both kinds are built by issue and written by
 * save_pair. server_context only reads the files, so ensure_test_authority has to succeed on the
 * directory first. Failures come back as text, not as exceptions raised here.
 */
#include "artifacts/test_authority.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <ctime>

namespace orvia::gateway::artifacts {

namespace {

namespace fs = std::filesystem;

// The free function is part of the type, so an owner such as Cert is built from the raw pointer
// alone and cannot be paired with the wrong free call.
template <auto Free>
struct Freer {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Freer<X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO_free_all>>;

constexpr long kDay = 24L * 60 * 60;
// With the 397-day limit in ensure_test_authority, one authority serves for about 3650 - 397 =
// 3253 days before it is replaced.
constexpr long kAuthorityDays = 3650;
// Browsers refuse server certificates valid for longer than 398 days.
constexpr long kServerDays = 397;
// A server certificate of 397 days is thus reused for about 367 days and then issued again.
constexpr long kRenewBeforeDays = 30;

// Reports the oldest queued error and empties the queue, so that what this failure left behind
// does not show up in the next report.
std::string openssl_error(std::string_view what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(what);
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

// Written beside the final name, then moved over it, so a crash never leaves half a key.
std::expected<void, std::string> write_private(const fs::path& path, const std::string& pem) {
  const fs::path partial = path.string() + ".partial";
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("cannot write " + path.string());
  // The mode passed to open applies only to a file it creates, so fchmod also narrows a leftover
  // partial file before any key byte goes in. A short write counts as failure. The fsync has to
  // precede the rename, or the final name could point at data that never reached the disk.
  const bool written = ::fchmod(fd, 0600) == 0 &&
                       ::write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size()) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  if (written) fs::rename(partial, path, ec);
  if (!written || ec) {
    fs::remove(partial, ec);
    return std::unexpected("cannot write " + path.string());
  }
  return {};
}

// Encodes into memory first, so a failed encoding leaves the file on disk untouched. `write` must
// return 1 on success, as the PEM writers do.
template <class Write>
std::expected<void, std::string> save_pem(const fs::path& path, Write write) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get()) != 1) return std::unexpected(openssl_error("cannot encode PEM"));
  char* data = nullptr;
  // `data` points into the BIO's own buffer, so it is copied into a string while `bio` is still
  // alive.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return write_private(path, std::string(data, static_cast<std::size_t>(size)));
}

// A missing file and an unreadable one both give an empty Value, which the caller takes as a
// reason to make a new one.
template <class Value, class Read>
Value load_pem(const fs::path& path, Read read) {
  Bio bio(BIO_new_file(path.c_str(), "r"));
  if (!bio) return Value();
  return Value(read(bio.get(), nullptr, nullptr, nullptr));
}

bool add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Key identifiers are computed from these two certificates: "hash" from the subject's key,
  // "keyid" from the issuer's identifier.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!extension) return false;
  // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

struct Extension {
  int nid;
  const char* value;
};

// A certificate for `key` named `common_name`, signed by `issuer_key` (itself when `issuer` is
// null, which makes it the authority's own).
std::expected<Cert, std::string> issue(EVP_PKEY* key, const char* common_name, X509* issuer,
                                       EVP_PKEY* issuer_key, long days,
                                       std::initializer_list<Extension> extensions) {
  Cert cert(X509_new());
  std::unique_ptr<BIGNUM, Freer<BN_free>> serial(BN_new());
  // Version value 2 means X.509 v3, which extensions require. A serial of 127 random bits stays
  // positive and within the 20 octets allowed. Validity starts a day back for clients whose clocks
  // run behind, so the whole span is one day longer than `days`: 397 + 1 = 398 for the server.
  if (!cert || !serial || X509_set_version(cert.get(), 2) != 1 ||
      BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) ||
      !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay) ||
      !X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * kDay) ||
      X509_set_pubkey(cert.get(), key) != 1) {
    return std::unexpected(openssl_error("cannot build a certificate"));
  }
  // The name belongs to the certificate and is filled in place. A self-signed certificate reuses
  // it as its issuer name, so both entries must be added before that.
  X509_NAME* name = X509_get_subject_name(cert.get());
  if (X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                 reinterpret_cast<const unsigned char*>("orvia-gateway"), -1, -1,
                                 0) != 1 ||
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                 reinterpret_cast<const unsigned char*>(common_name), -1, -1,
                                 0) != 1 ||
      X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name) != 1) {
    return std::unexpected(openssl_error("cannot name a certificate"));
  }
  // Runs after the public key is set, because the subject key identifier is a hash of it.
  for (const auto& [nid, value] : extensions) {
    if (!add_extension(cert.get(), issuer ? issuer : cert.get(), nid, value)) {
      return std::unexpected(openssl_error("cannot add a certificate extension"));
    }
  }
  // The signature covers all the fields above, so nothing in the certificate may change after
  // this.
  if (X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) {
    return std::unexpected(openssl_error("cannot sign a certificate"));
  }
  return cert;
}

bool expires_within(X509* cert, long days) {
  std::time_t limit = std::time(nullptr) + days * kDay;
  // X509_cmp_time gives 0 when it cannot read the date, so such a certificate counts as expiring
  // and is replaced.
  return X509_cmp_time(X509_get0_notAfter(cert), &limit) <= 0;
}

// The two files are not replaced as one step. If the key is saved and the certificate is not, the
// next ensure_test_authority finds that they do not match and makes a new pair.
std::expected<void, std::string> save_pair(const fs::path& cert_path, X509* cert,
                                           const fs::path& key_path, EVP_PKEY* key) {
  if (auto saved = save_pem(key_path,
                            [key](BIO* bio) {
                              return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0,
                                                              nullptr, nullptr);
                            });
      !saved) {
    return saved;
  }
  return save_pem(cert_path, [cert](BIO* bio) { return PEM_write_bio_X509(bio, cert); });
}

}  // namespace

TlsFiles tls_files_in(const fs::path& dir) {
  return {dir / "artifact-ca.crt", dir / "artifact-ca.key", dir / "artifact-origin.crt",
          dir / "artifact-origin.key"};
}

std::expected<TlsFiles, std::string> ensure_test_authority(const fs::path& dir) {
  const TlsFiles files = tls_files_in(dir);
  Cert ca = load_pem<Cert>(files.ca_cert, PEM_read_bio_X509);
  Key ca_key = load_pem<Key>(files.ca_key, PEM_read_bio_PrivateKey);
  // An authority is kept only while it has more than 397 days left, so a server certificate signed
  // by it ends before it does. Replacing it means clients must be given the new ca_cert.
  const bool new_authority = !ca || !ca_key ||
                             X509_check_private_key(ca.get(), ca_key.get()) != 1 ||
                             expires_within(ca.get(), kServerDays);
  if (new_authority) {
    ca_key.reset(EVP_EC_gen("P-256"));
    if (!ca_key) return std::unexpected(openssl_error("cannot make the authority's key"));
    // A null issuer makes it self-signed. pathlen:0 lets it sign server certificates but no
    // further authorities.
    auto made = issue(ca_key.get(), "orvia-gateway local test authority", nullptr, ca_key.get(),
                      kAuthorityDays,
                      {{NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
                       {NID_key_usage, "critical,keyCertSign,cRLSign"},
                       {NID_subject_key_identifier, "hash"}});
    if (!made) return std::unexpected(made.error());
    ca = std::move(*made);
    if (auto saved = save_pair(files.ca_cert, ca.get(), files.ca_key, ca_key.get()); !saved) {
      return std::unexpected(saved.error());
    }
  }

  Cert server = load_pem<Cert>(files.server_cert, PEM_read_bio_X509);
  Key server_key = load_pem<Key>(files.server_key, PEM_read_bio_PrivateKey);
  // A server certificate signed by a replaced authority would no longer verify, however long it
  // still had to run.
  const bool reissue = new_authority || !server || !server_key ||
                       X509_check_private_key(server.get(), server_key.get()) != 1 ||
                       expires_within(server.get(), kRenewBeforeDays);
  if (!reissue) return files;
  server_key.reset(EVP_EC_gen("P-256"));
  if (!server_key) return std::unexpected(openssl_error("cannot make the server key"));
  // Clients match the address they connect to against the alternative names, so both loopback
  // addresses and localhost are listed there.
  auto made = issue(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), kServerDays,
                    {{NID_basic_constraints, "critical,CA:FALSE"},
                     {NID_key_usage, "critical,digitalSignature"},
                     {NID_ext_key_usage, "serverAuth"},
                     {NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost"},
                     {NID_authority_key_identifier, "keyid:always"}});
  if (!made) return std::unexpected(made.error());
  if (auto saved = save_pair(files.server_cert, made->get(), files.server_key, server_key.get());
      !saved) {
    return std::unexpected(saved.error());
  }
  return files;
}

std::expected<std::shared_ptr<boost::asio::ssl::context>, std::string> server_context(
    const TlsFiles& files) {
  namespace ssl = boost::asio::ssl;
  auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
  boost::system::error_code ec;
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                           ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                           ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                       ec);
  // Each step runs only if the one before succeeded, which keeps the first error for the message.
  if (!ec) context->use_certificate_chain_file(files.server_cert.string(), ec);
  if (!ec) context->use_private_key_file(files.server_key.string(), ssl::context::pem, ec);
  if (ec) return std::unexpected("cannot load the artifact origin's certificate: " + ec.message());
  return context;
}

}  // namespace orvia::gateway::artifacts
