/*
 * Turns a request path into a complete response. The path is cut at its query or fragment, looked
 * up in the generated table with fallbacks, and the entry's blob is decompressed afresh for each
 * request. The response owns its path and body, while its MIME type and headers are only views.
 * Sorted entries and valid blob indexes are preconditions that the lookup does not check itself.
 */
#include "answer.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <optional>

#include "asset_table.hpp"
#include "mime.hpp"

namespace orvia::embedded {
namespace {

constexpr std::string_view kRootDocument = "/index.html";

std::string_view without_query_and_fragment(std::string_view path) {
  // Without either character the search gives npos, and substr then keeps the whole path.
  return path.substr(0, path.find_first_of("?#"));
}

std::optional<generated::AssetEntry> find(std::string_view path) {
  const auto table = generated::entries();
  // Binary search by bytewise, case-sensitive comparison; it yields the first path not less than
  // the wanted one, hence the equality test after it.
  const auto it = std::ranges::lower_bound(table, path, {}, &generated::AssetEntry::path);
  if (it == table.end() || it->path != path) return std::nullopt;
  return *it;
}

std::optional<generated::AssetEntry> resolve(std::string_view path) {
  if (auto exact = find(path)) return exact;
  std::string with_index(path);
  // Both "/docs" and "/docs/" become "/docs/index.html", and an empty path becomes "/index.html".
  if (!with_index.ends_with('/')) with_index += '/';
  with_index += "index.html";
  if (auto index = find(with_index)) return index;
  return find(kRootDocument);
}

std::expected<std::string, std::string> decompress(const generated::Blob& blob) {
  std::string body(blob.original_size, '\0');
  // Passed in as the buffer's capacity and overwritten with the number of bytes written.
  size_t decoded_size = body.size();
  const auto result = BrotliDecoderDecompress(
      blob.compressed.size(), reinterpret_cast<const uint8_t*>(blob.compressed.data()),
      &decoded_size, reinterpret_cast<uint8_t*>(body.data()));
  // The size is compared too, since a shorter result would leave trailing zero bytes in the body.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != blob.original_size) {
    return std::unexpected("corrupt asset blob");
  }
  return body;
}

}  // namespace

std::expected<Response, std::string> answer(std::string_view request_path) {
  const auto entry = resolve(without_query_and_fragment(request_path));
  if (!entry) return std::unexpected("the asset table has no root document");
  auto body = decompress(generated::blobs()[entry->blob]);
  if (!body) return std::unexpected(body.error() + " for " + std::string(entry->path));

  std::string path(entry->path);
  // Has to come before the body is moved into the response, because a path without a known
  // extension is typed by its content.
  const std::string_view mime = mime_type(path, *body);
  Response response{
      .path = std::move(path),
      .body = std::move(*body),
      .mime_type = mime,
      .headers = {{"Content-Type", mime}, {"X-Content-Type-Options", "nosniff"}},
  };
  if (response.mime_type == "text/html") {
    response.headers.emplace_back("Content-Security-Policy", generated::content_security_policy());
  }
  return response;
}

}  // namespace orvia::embedded
