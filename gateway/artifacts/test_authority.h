#pragma once

#include <boost/asio/ssl/context.hpp>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace orvia::gateway::artifacts {

// The certificate files of the artifact origin: a local authority that clients are told to trust,
// and the loopback server certificate it signed. Every file is written 0600.
struct TlsFiles {
  std::filesystem::path ca_cert;
  std::filesystem::path ca_key;
  std::filesystem::path server_cert;
  std::filesystem::path server_key;
};

TlsFiles tls_files_in(const std::filesystem::path& dir);

// Reuses the authority and the server certificate kept in `dir`, creating what is missing; the
// server certificate is issued again when it is missing or expires within a month.
std::expected<TlsFiles, std::string> ensure_test_authority(const std::filesystem::path& dir);

// A TLS 1.2+ server context presenting the server certificate.
std::expected<std::shared_ptr<boost::asio::ssl::context>, std::string> server_context(
    const TlsFiles& files);

}  // namespace orvia::gateway::artifacts
