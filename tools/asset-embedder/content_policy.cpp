/*
 * Turns deployment origins and inline-script hashes into the text of a content-security policy.
 * policy_sources copies the settings into a PolicySources, script_hash_source makes the hash
 * entries, and build_policy joins everything directive by directive through add_directive, which
 * leaves out empty and repeated sources.
 */
#include "content_policy.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <utility>

#include "text/base64.hpp"

namespace orvia::asset_embedder {
namespace {

// For example, "a\r\nb\rc" becomes "a\nb\nc". The result is never longer than the input, so the
// reserved size is enough.
std::string normalise_newlines(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      // Skips the LF of a CR LF pair, which would otherwise count as a second newline; the bounds
      // test covers a CR at the very end.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// The separator goes in front of all but the first directive, so the policy has no trailing "; ".
// A directive whose sources are all empty is still written, as its bare name.
void add_directive(std::string& policy, std::string_view directive,
                   const std::vector<std::string_view>& sources) {
  if (!policy.empty()) policy += "; ";
  policy += directive;
  std::vector<std::string_view> written;
  for (const auto source : sources) {
    if (source.empty() || std::ranges::find(written, source) != written.end()) continue;
    written.push_back(source);
    policy += ' ';
    policy += source;
  }
}

}  // namespace

PolicySources policy_sources(const DeploymentValues& deployment,
                             std::vector<std::string> script_hashes) {
  return {
      .script_hashes = std::move(script_hashes),
      .cdn_origin = deployment.cdn_origin,
      .development_cdn_origin = deployment.development_cdn_origin,
      .gateway_origin = deployment.gateway_origin,
      .development_gateway_origin = deployment.development_gateway_origin,
      .hosted_apps_origin = deployment.hosted_apps_origin,
      .documents_origin = deployment.documents_origin,
  };
}

std::string script_hash_source(std::string_view script) {
  const std::string text = normalise_newlines(script);
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size());
  return "'sha256-" +
         text::to_base64({reinterpret_cast<const char*>(digest.data()), digest.size()}) + "'";
}

std::string build_policy(const PolicySources& s) {
  // These are views into the strings of `s`, which must stay unchanged until the policy is built.
  std::vector<std::string_view> script{"'self'"};
  script.insert(script.end(), s.script_hashes.begin(), s.script_hashes.end());
  script.insert(script.end(), {s.cdn_origin, s.development_cdn_origin});

  std::string policy;
  add_directive(policy, "default-src", {"'self'"});
  add_directive(policy, "script-src", script);
  add_directive(policy, "style-src", {"'self'", "'unsafe-inline'"});
  add_directive(policy, "img-src",
                {"'self'", "data:", "blob:", s.development_gateway_origin, s.gateway_origin});
  add_directive(policy, "connect-src", {"'self'", s.development_gateway_origin, s.gateway_origin});
  // There is no 'self' here: with both origins empty the bare directive remains, and a browser
  // then allows no frames.
  add_directive(policy, "frame-src", {s.hosted_apps_origin, s.documents_origin});
  add_directive(policy, "object-src", {"'none'"});
  add_directive(policy, "base-uri", {"'self'"});
  add_directive(policy, "frame-ancestors", {"'none'"});
  return policy;
}

}  // namespace orvia::asset_embedder
