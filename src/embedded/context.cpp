/*
 * Runs the start-up checks over settings and embedded content and returns a summary only if they
 * all pass. The order runs from cheap to dependent: scope, table structure, then a real request
 * for the root document. The first failure ends the run with its message.
 */
#include "context.hpp"

#include "answer.hpp"
#include "asset_table.hpp"
#include "http_scope.hpp"

namespace orvia::embedded {
namespace {

std::expected<void, std::string> check_table() {
  const auto entries = generated::entries();
  const auto blob_count = generated::blobs().size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    if (!entry.path.starts_with('/')) {
      return std::unexpected("asset path without a leading slash: " + std::string(entry.path));
    }
    if (entry.blob >= blob_count) {
      return std::unexpected("asset without a blob: " + std::string(entry.path));
    }
    // Strictly less also rejects duplicate paths, and the binary search in answer() depends on
    // this order.
    if (i > 0 && !(entries[i - 1].path < entry.path)) {
      return std::unexpected("asset table out of order at " + std::string(entry.path));
    }
  }
  return {};
}

}  // namespace

std::expected<Context, std::string> materialise() {
  const auto& settings = config::settings();
  if (auto scope = http_scope(settings); !scope) return std::unexpected(scope.error());
  // Must precede answer(), which indexes the blobs without a bounds check.
  if (auto table = check_table(); !table) return std::unexpected(table.error());

  const auto root = answer("/index.html");
  if (!root) return std::unexpected(root.error());
  // Success alone is not enough: without an exact entry the lookup would try
  // "/index.html/index.html" next and could be answered by that.
  if (root->path != "/index.html") return std::unexpected("the asset table has no /index.html");
  if (generated::content_security_policy().empty()) {
    return std::unexpected("the content-security policy is empty");
  }
  return Context{
      .settings = &settings,
      .content_security_policy = generated::content_security_policy(),
      .asset_count = generated::entries().size(),
      .blob_count = generated::blobs().size(),
  };
}

}  // namespace orvia::embedded
