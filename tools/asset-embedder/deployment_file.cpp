/*
 * Reads a deployment settings file into DeploymentValues, or returns a message about the first
 * problem it meets. read_deployment first collects ten required strings, then resolves the update
 * key, checks the URLs and derives origins, telemetry endpoints and the feed address from them.
 * The helpers report failure through std::expected and the caller passes their message on, so no
 * partly filled result gets out. The profile matters throughout: "local" alone permits plain http
 * on loopback, a generated key and a test authority.
 */
#include "deployment_file.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <ranges>
#include <tuple>

#include "text/base64.hpp"
#include "url.hpp"

namespace orvia::asset_embedder {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kPublicKeyLength = 152;
constexpr std::string_view kGenerateKey = "generate";
constexpr std::string_view kIngestPath = "/v1/telemetry/client";

// Looks a value up by JSON pointer, such as "/gateway/production". Presence is tested first
// because at() throws on a missing key. An empty string counts as present, so callers must refuse
// it where it makes no sense.
std::expected<std::string, std::string> string_at(const Json& root, const char* pointer) {
  const Json::json_pointer where(pointer);
  if (!root.contains(where) || !root.at(where).is_string()) {
    return std::unexpected(std::string("missing string ") + pointer);
  }
  return root.at(where).get<std::string>();
}

// Compares exact names: another 127.x.x.x address does not count, and the IPv6 form is matched
// with its brackets.
bool is_loopback(const embedded::ParsedUrl& url) {
  return url.host == "127.0.0.1" || url.host == "localhost" || url.host == "[::1]";
}

// An https (or, for the local profile, loopback http) URL with nothing but scheme, host,
// port and, where allowed, a path.
std::expected<embedded::ParsedUrl, std::string> checked_url(std::string_view name,
                                                            std::string_view text,
                                                            std::string_view profile,
                                                            bool path_allowed) {
  auto url = embedded::parse_url(text);
  const std::string label = std::string(name) + " \"" + std::string(text) + "\"";
  if (!url) return std::unexpected(label + ": " + url.error());
  if (url->has_userinfo || url->has_query_or_fragment) {
    return std::unexpected(label + ": only scheme, host, port and path are allowed");
  }
  if (path_allowed ? text.ends_with('/') : url->path != "/" || text.ends_with('/')) {
    return std::unexpected(
        label + (path_allowed ? ": must not end with \"/\"" : ": must be an origin (no path)"));
  }
  // Both conditions are needed: http on loopback fails in other profiles, and http to another host
  // fails in the local one.
  const bool plain_http_allowed = profile == "local" && is_loopback(*url);
  if (url->scheme != "https" && !(url->scheme == "http" && plain_http_allowed)) {
    return std::unexpected(label + ": must be https (plain http only on loopback in the local " +
                           "profile)");
  }
  return url;
}

// The local profile's hosted-apps origin is the local gateway's TLS origin, whose certificate comes
// from a test authority that gateway makes; the setting names that authority's file, relative to
// the user data folder the gateway keeps its database in. Only a loopback https origin of the local
// profile may be trusted this way.
std::expected<std::string, std::string> test_authority(const Json& root, std::string_view profile,
                                                       const embedded::ParsedUrl& hosted_apps) {
  constexpr const char* kName = "hostedAppsTestAuthority";
  // The setting is optional; an empty result means that no authority is named. A present but empty
  // string is refused below.
  if (!root.contains(kName)) return std::string();
  if (!root.at(kName).is_string()) return std::unexpected(std::string(kName) + " must be a string");
  const std::string file = root.at(kName).get<std::string>();
  if (profile != "local")
    return std::unexpected(std::string(kName) + " is only for the local profile");
  if (hosted_apps.scheme != "https" || !is_loopback(hosted_apps)) {
    return std::unexpected(std::string(kName) + " needs an https loopback hostedAppsOrigin");
  }
  // Splitting an empty string yields no parts, so the loop would not object to it and it needs its
  // own test here.
  bool usable = !file.empty() && !file.starts_with('/');
  for (const auto part : std::views::split(std::string_view(file), '/')) {
    const std::string_view segment(part.begin(), part.end());
    // "tls/ca.pem" passes, while "../ca.pem", "tls//ca.pem" and "tls/" fail, the last two through
    // an empty part. This keeps the path from climbing out of the folder it is relative to.
    usable = usable && !segment.empty() && segment != "." && segment != "..";
  }
  if (!usable) {
    return std::unexpected(std::string(kName) + " \"" + file +
                           "\" must be a relative path without empty, \".\" or \"..\" parts");
  }
  return file;
}

std::expected<void, std::string> check_public_key(std::string_view key) {
  // An empty key is accepted and stays empty in the values.
  if (key.empty()) return {};
  if (key.size() != kPublicKeyLength || !text::from_base64(key)) {
    return std::unexpected("update.publicKey must be 152 characters of base64");
  }
  return {};
}

// The key to embed: the settings' own, or for "generate" the key the build made for this tree.
// A generated key is a test key, so only the local profile may ask for one.
std::expected<std::string, std::string> update_key(const std::string& setting,
                                                   std::string_view profile,
                                                   std::string_view generated_public_key) {
  // The settings' own key is passed on unexamined; read_deployment runs check_public_key on
  // whichever key comes out of here.
  if (setting != kGenerateKey) return setting;
  if (profile != "local") {
    return std::unexpected("update.publicKey \"generate\" is only for the local profile");
  }
  if (generated_public_key.empty()) {
    return std::unexpected(
        "update.publicKey \"generate\" needs the build's generated key (--update-public-key)");
  }
  return std::string(generated_public_key);
}

}  // namespace

std::string public_key_setting(std::string_view public_key_file) {
  return text::to_base64(public_key_file);
}

std::expected<DeploymentValues, std::string> read_deployment(
    std::string_view json_text, std::string_view generated_public_key) {
  // The last argument turns off exceptions, so malformed text comes back as a discarded value,
  // which the next line tests.
  const Json root = Json::parse(json_text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return std::unexpected("settings are not a JSON object");
  }

  // The array, the pointers and the names bound below share one order. A new setting needs a
  // change in all three, and two swapped entries would still compile, as they are all strings.
  std::array<std::string, 10> raw;
  constexpr std::array<const char*, 10> kPointers{"/profile",
                                                  "/appOrigin",
                                                  "/gateway/production",
                                                  "/gateway/development",
                                                  "/cdn/origin",
                                                  "/cdn/developmentOrigin",
                                                  "/hostedAppsOrigin",
                                                  "/documentsOrigin",
                                                  "/update/feedPath",
                                                  "/update/publicKey"};
  for (std::size_t i = 0; i < kPointers.size(); ++i) {
    auto value = string_at(root, kPointers[i]);
    if (!value) return std::unexpected(value.error());
    raw[i] = std::move(*value);
  }
  // Moves the ten strings into a hidden array to which these names refer; `raw` must not be read
  // after this.
  auto [profile, app_origin, gateway, development_gateway, cdn, development_cdn, hosted_apps,
        documents, feed_path, public_key] = std::move(raw);
  if (profile.empty()) return std::unexpected("profile must not be empty");

  DeploymentValues values;
  values.profile = profile;
  values.app_origin = app_origin;
  values.gateway_url = gateway;
  values.development_gateway_url = development_gateway;
  // Settled before the URLs are looked at, so a misplaced "generate" is reported ahead of a bad
  // address.
  auto key = update_key(public_key, profile, generated_public_key);
  if (!key) return std::unexpected(key.error());
  values.update_public_key = std::move(*key);

  // Unlike the other addresses, this one may have a scheme of its own, so it does not go through
  // checked_url. The test on the raw text refuses a trailing slash.
  const auto app = embedded::parse_url(app_origin, {.any_scheme = true});
  if (!app || app->path != "/" || app->has_userinfo || app->has_query_or_fragment ||
      app_origin.ends_with('/')) {
    return std::unexpected("appOrigin \"" + app_origin + "\" must be scheme://host");
  }
  values.app_scheme = app->scheme;
  values.app_host = app->host;

  const auto gateway_url = checked_url("gateway.production", gateway, profile, true);
  if (!gateway_url) return std::unexpected(gateway_url.error());
  const auto development_url =
      checked_url("gateway.development", development_gateway, profile, true);
  if (!development_url) return std::unexpected(development_url.error());
  values.gateway_origin = embedded::origin_of(*gateway_url);
  values.development_gateway_origin = embedded::origin_of(*development_url);
  values.ingest_endpoints = {gateway + std::string(kIngestPath),
                             development_gateway + std::string(kIngestPath)};

  // A row holds the name for messages, the text to check and the field that receives the origin.
  const std::array<std::tuple<const char*, const std::string*, std::string*>, 4> origins{{
      {"cdn.origin", &cdn, &values.cdn_origin},
      {"cdn.developmentOrigin", &development_cdn, &values.development_cdn_origin},
      {"hostedAppsOrigin", &hosted_apps, &values.hosted_apps_origin},
      {"documentsOrigin", &documents, &values.documents_origin},
  }};
  for (const auto& [name, text, origin] : origins) {
    const auto url = checked_url(name, *text, profile, false);
    if (!url) return std::unexpected(url.error());
    *origin = embedded::origin_of(*url);
    // Compares addresses, not contents, so a documentsOrigin with the same text does not match.
    // The authority is read here because its check needs the parsed URL.
    if (text == &hosted_apps) {
      auto authority = test_authority(root, profile, *url);
      if (!authority) return std::unexpected(authority.error());
      values.hosted_apps_test_authority = std::move(*authority);
    }
  }

  if (!feed_path.starts_with('/')) return std::unexpected("update.feedPath must begin with \"/\"");
  values.update_feed_url = values.cdn_origin + feed_path;
  // Checks the resolved key, so a generated one must meet the same length and base64 rules as one
  // written in the settings.
  if (auto checked = check_public_key(values.update_public_key); !checked) {
    return std::unexpected(checked.error());
  }
  return values;
}

}  // namespace orvia::asset_embedder
