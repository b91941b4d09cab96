#include "artifacts/artifact_origin.h"

#include <sodium.h>
#include <spdlog/spdlog.h>

#include <charconv>
#include <optional>

#include "apps/app_files.h"
#include "apps/app_store.h"
#include "artifacts/kit_stylesheet.h"
#include "documents/document_content.h"
#include "http/static_site.h"
#include "people/people_json.h"

namespace orvia::gateway::artifacts {

namespace {

constexpr std::string_view kKitPath = "/_kit/v1/orvia-app-kit.css";
constexpr std::string_view kBridgePath = "/artifact-bridge/orvia-bridge.js";
constexpr std::string_view kAppsPrefix = "/apps/";

struct FileAddress {
  std::string app_id;
  std::int64_t version = 0;
  std::string path;
};

// `{appId}/v{version}/{path}`; the path is checked again here by the store's own rule, so nothing
// that climbs out of the app or names a hidden file is ever looked up.
std::optional<FileAddress> read_address(std::string_view rest) {
  const auto app_end = rest.find('/');
  if (app_end == std::string_view::npos) return std::nullopt;
  const auto version_end = rest.find('/', app_end + 1);
  if (version_end == std::string_view::npos) return std::nullopt;
  FileAddress address{std::string(rest.substr(0, app_end)), 0,
                      std::string(rest.substr(version_end + 1))};
  const auto version = rest.substr(app_end + 1, version_end - app_end - 1);
  if (!routes::is_uuid(address.app_id) || version.size() < 2 || version.front() != 'v')
    return std::nullopt;
  const auto [end, ec] =
      std::from_chars(version.data() + 1, version.data() + version.size(), address.version);
  if (ec != std::errc() || end != version.data() + version.size() || address.version < 1) {
    return std::nullopt;
  }
  if (!routes::is_safe_file_path(address.path)) return std::nullopt;
  return address;
}

std::optional<std::string> decoded(const routes::AppFile& file) {
  if (file.encoding == "utf8") return file.content;
  std::string bytes(file.content.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                        file.content.data(), file.content.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

void not_found(http::Response& res) {
  res.status = 404;
  res.set_content("not found\n", "text/plain; charset=utf-8");
}

void serve_app_file(store::Database& db, std::string_view rest, http::Response& res) {
  const auto address = read_address(rest);
  if (!address) return not_found(res);
  for (const auto& file : routes::app_store::files(db, address->app_id, address->version)) {
    if (file.path != address->path) continue;
    const auto body = decoded(file);
    if (!body) return not_found(res);
    // A stored version never changes, but an app can be removed: ask again on every use.
    res.set_header("Cache-Control", "no-cache");
    res.status = 200;
    res.set_content(*body, std::string(http::mime_type(file.path)));
    return;
  }
  not_found(res);
}

// `{id}/content` below the documents prefix: the document's id.
std::optional<std::string_view> document_of(std::string_view rest) {
  if (!rest.ends_with(documents::kContentSuffix)) return std::nullopt;
  const auto id = rest.substr(0, rest.size() - documents::kContentSuffix.size());
  if (!routes::is_uuid(id)) return std::nullopt;
  return id;
}

}  // namespace

http::Service artifact_origin_service(store::Database& db, ArtifactOriginSettings settings) {
  const std::string policy = "frame-ancestors " + settings.frame_ancestors;
  http::Service service;
  service.body_limit = [](const http::Request&) { return std::size_t{0}; };
  service.handle = [&db, settings, policy](http::Request& req, http::Response& res) {
    res.set_header("Content-Security-Policy", policy);
    res.set_header("X-Content-Type-Options", "nosniff");
    if (req.method != "GET" && req.method != "HEAD") {
      res.set_header("Allow", "GET, HEAD");
      res.status = 405;
      res.set_content("method not allowed\n", "text/plain; charset=utf-8");
      return;
    }
    if (req.path == kKitPath) {
      res.set_header("Cache-Control", "no-cache");
      res.set_content(std::string(kit_stylesheet()), "text/css; charset=utf-8");
      return;
    }
    if (req.path == kBridgePath)
      return http::serve_static(req, res, settings.build_dir, http::Fallback::none);
    if (req.path.starts_with(kAppsPrefix)) {
      return serve_app_file(db, std::string_view(req.path).substr(kAppsPrefix.size()), res);
    }
    if (req.path.starts_with(documents::kContentPrefix)) {
      const auto document =
          document_of(std::string_view(req.path).substr(documents::kContentPrefix.size()));
      if (!document) return not_found(res);
      return settings.documents(*document, req, res);
    }
    not_found(res);
  };
  service.refuse = [policy](const http::Request&, http::Response& res, int status,
                            std::string_view message) {
    res.set_header("Content-Security-Policy", policy);
    res.status = status;
    res.set_content(std::string(message) + "\n", "text/plain; charset=utf-8");
  };
  service.log = [](const http::Request& req, const http::Response& res) {
    spdlog::debug("artifact origin {} {} {}", req.method, req.path, res.status);
  };
  return service;
}

}  // namespace orvia::gateway::artifacts
