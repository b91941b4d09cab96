#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "testing/temp_files.hpp"
#include "text/base64.hpp"

// Helpers for this folder's tests: key pairs and signatures made by the real signing tool at
// test time (no key is ever stored in the repository).
namespace orvia::updater::testing {

inline bool signing_tool_available() { return std::string_view(ORVIA_MINISIGN).size() > 0; }

inline void run(const std::string& command) {
  if (std::system((command + " </dev/null >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("command failed: " + command);
  }
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A key pair made by the signing tool, without a password.
class SigningKey {
 public:
  SigningKey(const std::filesystem::path& directory, const std::string& name)
      : secret_(directory / (name + ".key")), public_(directory / (name + ".pub")) {
    run(std::string(ORVIA_MINISIGN) + " -G -W -p " + quoted(public_) + " -s " + quoted(secret_));
  }

  // The update public key setting: base64 of the public-key file.
  std::string public_key_setting() const {
    return text::to_base64(orvia::testing::read_file(public_));
  }

  // Base64 of the signature file for `file`, as a release manifest carries it.
  std::string sign(const std::filesystem::path& file, bool legacy = false,
                   const std::string& trusted_comment = "release") const {
    const std::filesystem::path signature = file.string() + ".minisig";
    run(std::string(ORVIA_MINISIGN) + " -S" + (legacy ? " -l" : "") + " -s " + quoted(secret_) +
        " -m " + quoted(file) + " -x " + quoted(signature) + " -t '" + trusted_comment + "'");
    return text::to_base64(orvia::testing::read_file(signature));
  }

 private:
  std::filesystem::path secret_;
  std::filesystem::path public_;
};

}  // namespace orvia::updater::testing
