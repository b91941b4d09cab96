/*
 * Answers GET and HEAD requests on the artifact origin by dispatching on the path: the stylesheet,
 * the bridge script, stored app files, or document content handed to a callback. App files go
 * through address parsing, then a key check against the store, then a search by file path. A
 * failure at any of these steps gives the same plain 404, so the answer does not tell which part
 * was wrong.
 */
#include "artifacts/artifact_origin.h"

#include <spdlog/spdlog.h>

#include "apps/app_files.h"
#include "apps/app_store.h"
#include "apps/draft_store.h"
#include "artifacts/artifact_address.h"
#include "artifacts/kit_stylesheet.h"
#include "documents/document_content.h"
#include "http/static_site.h"
#include "people/people_json.h"

namespace orvia::gateway::artifacts {

namespace {

constexpr std::string_view kKitPath = "/_kit/v1/orvia-app-kit.css";
constexpr std::string_view kBridgePath = "/artifact-bridge/orvia-bridge.js";
constexpr std::string_view kAppsPrefix = "/apps/";

void not_found(http::Response& res) {
  res.status = 404;
  res.set_content("not found\n", "text/plain; charset=utf-8");
}

// The files an address names: a saved version's under that version's key, or the draft's while
// that is its current revision with that revision's key (an older revision's address stops
// working once the draft moves on).
std::vector<routes::AppFile> addressed_files(store::Database& db, const FileAddress& address) {
  // A version's stored key is looked up by app and number, and its files are loaded only once the
  // given key matches.
  if (address.kind == FileAddress::Kind::version) {
    const auto key = routes::app_store::address_key(db, address.app_id, address.number);
    if (!key || !address_key_matches(*key, address.key)) return {};
    return routes::app_store::files(db, address.app_id, address.number);
  }
  const auto draft = routes::draft_store::read(db, address.app_id);
  // Both tests are needed: the revision ties the address to the current draft, and the key shows
  // that the caller was given it.
  if (!draft || draft->revision != address.number ||
      !address_key_matches(draft->address_key, address.key)) {
    return {};
  }
  return routes::draft_store::files(db, address.app_id);
}

void serve_app_file(store::Database& db, std::string_view rest, http::Response& res) {
  const auto address = read_file_address(rest);
  if (!address) return not_found(res);
  // Held across the key check and the file read, which are separate store calls. Parsing comes
  // first because it needs no database.
  auto guard = db.lock();
  for (const auto& file : addressed_files(db, *address)) {
    if (file.path != address->path) continue;
    const auto body = routes::decoded_content(file);
    // Content that cannot be decoded is answered as if the file did not exist.
    if (!body) return not_found(res);
    // A version never changes and a draft revision has its own address, but an app can be
    // removed: ask again on every use.
    res.set_header("Cache-Control", "no-cache");
    res.status = 200;
    res.set_content(*body, std::string(http::mime_type(file.path)));
    return;
  }
  not_found(res);
}

// `{id}/content` below the documents prefix: the document's id.
std::optional<std::string_view> document_of(std::string_view rest) {
  // "{id}/content" is cut back to "{id}", which must then be a UUID, so extra segments in between
  // are refused.
  if (!rest.ends_with(documents::kContentSuffix)) return std::nullopt;
  const auto id = rest.substr(0, rest.size() - documents::kContentSuffix.size());
  if (!routes::is_uuid(id)) return std::nullopt;
  return id;
}

}  // namespace

// The handler keeps a reference to db, so the database must outlive the returned service. The
// settings are copied into it, and their documents callback must be set, since calling an empty
// std::function throws.
http::Service artifact_origin_service(store::Database& db, ArtifactOriginSettings settings) {
  const std::string policy = "frame-ancestors " + settings.frame_ancestors;
  http::Service service;
  // No route here reads a request body, so none is allowed for.
  service.body_limit = [](const http::Request&) { return std::size_t{0}; };
  service.handle = [&db, settings, policy](http::Request& req, http::Response& res) {
    // Set before any branch, so 404 and 405 answers carry the framing policy too.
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
    // Fallback::none is passed so that a missing script is not replaced by some other page.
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
  // Refusals are built outside the handler above, so the policy has to be set again here.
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
