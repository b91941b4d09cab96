#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "http/message.h"

namespace orvia::gateway::testing {

struct HttpsAnswer {
  int status = 0;
  std::map<std::string, std::string, http::CaseInsensitiveLess> headers;
  std::string body;

  // The header's value, or "" when it is absent.
  std::string header(const std::string& name) const;
};

// One GET to 127.0.0.1:`port` over TLS, trusting only the authority in `ca`; throws
// boost::system::system_error when the handshake fails.
HttpsAnswer https_get(int port, const std::filesystem::path& ca, const std::string& target);

// The same for an absolute https://127.0.0.1:<port>/… URL.
HttpsAnswer https_get(const std::string& url, const std::filesystem::path& ca);

}  // namespace orvia::gateway::testing
