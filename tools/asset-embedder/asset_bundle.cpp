/*
 * Turns a directory of front-end files into a path table over Brotli-compressed blobs, together
 * with the hashes of the inline scripts in its HTML. The files are listed in sorted order, then
 * each is read, scanned if it is HTML, and compressed if its content is new. Entries refer to
 * blobs by index, so blobs may only be appended, while entries can be sorted at the end. The first
 * error ends the run and no partial bundle is returned.
 */
#include "asset_bundle.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "content_policy.hpp"
#include "inline_scripts.hpp"

namespace orvia::asset_embedder {
namespace {

namespace fs = std::filesystem;

std::expected<std::string, std::string> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  // An empty file is not an error: inserting an empty buffer sets failbit on content, whereas this
  // tests in.
  if (!in || in.bad()) return std::unexpected("cannot read " + file.string());
  return std::move(content).str();
}

std::expected<std::string, std::string> compress(const std::string& content) {
  // The bound is 0 when the size would overflow, which the empty() test below turns into an error.
  // compressed_size goes in as the capacity and comes back as the number of bytes written.
  std::string compressed(BrotliEncoderMaxCompressedSize(content.size()), '\0');
  size_t compressed_size = compressed.size();
  if (compressed.empty() ||
      !BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             content.size(), reinterpret_cast<const uint8_t*>(content.data()),
                             &compressed_size, reinterpret_cast<uint8_t*>(compressed.data()))) {
    return std::unexpected("brotli compression failed");
  }
  compressed.resize(compressed_size);
  return compressed;
}

bool decompresses_to(const std::string& compressed, const std::string& original) {
  // The buffer has exactly the expected size, so longer output makes the decoder fail and shorter
  // output shows up in decoded_size.
  std::string decoded(original.size(), '\0');
  size_t decoded_size = decoded.size();
  return BrotliDecoderDecompress(
             compressed.size(), reinterpret_cast<const uint8_t*>(compressed.data()), &decoded_size,
             reinterpret_cast<uint8_t*>(decoded.data())) == BROTLI_DECODER_RESULT_SUCCESS &&
         decoded_size == original.size() && decoded == original;
}

bool is_html(const fs::path& file) {
  const auto extension = file.extension();
  return extension == ".html" || extension == ".htm";
}

std::expected<std::vector<fs::path>, std::string> list_files(const fs::path& root) {
  std::error_code error;
  if (!fs::is_directory(root, error)) {
    return std::unexpected("front-end output " + root.string() + " is not a readable directory");
  }
  std::vector<fs::path> files;
  fs::recursive_directory_iterator it(root, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
    // Leave before increment(error) runs, since a successful step would clear the error.
    if (error) break;
  }
  if (error) {
    return std::unexpected("cannot list " + root.string() + ": " + error.message());
  }
  // Directory iteration order is unspecified; sorting keeps blob numbers and script hash order the
  // same from run to run.
  std::ranges::sort(files);
  return files;
}

}  // namespace

std::expected<Bundle, std::string> bundle_directory(const fs::path& root) {
  const auto files = list_files(root);
  if (!files) return std::unexpected(files.error());

  Bundle bundle;
  std::unordered_map<std::string, std::size_t> blob_of_content;
  for (const auto& file : *files) {
    auto content = read_file(file);
    if (!content) return std::unexpected(content.error());
    const std::string path = "/" + file.lexically_relative(root).generic_string();

    if (is_html(file)) {
      const auto scripts = inline_scripts(*content);
      if (!scripts) return std::unexpected(path + ": " + scripts.error());
      for (const auto script : *scripts) {
        auto hash = script_hash_source(script);
        if (std::ranges::find(bundle.script_hashes, hash) == bundle.script_hashes.end()) {
          bundle.script_hashes.push_back(std::move(hash));
        }
      }
    }

    // The next blob index is claimed only if the content is new, and the blob is pushed in the
    // same pass so that the index becomes valid. Contents A, B, A give the entries blobs 0, 1, 0.
    auto [known, inserted] = blob_of_content.try_emplace(*content, bundle.blobs.size());
    if (inserted) {
      auto compressed = compress(*content);
      if (!compressed) return std::unexpected(path + ": " + compressed.error());
      if (!decompresses_to(*compressed, *content)) {
        return std::unexpected(path + ": compressed bytes do not decompress to the file");
      }
      bundle.blobs.push_back({std::move(*compressed), content->size()});
    }
    bundle.entries.push_back({path, known->second});
  }

  // Path order and string order differ: as paths a/b precedes a.b, but as strings "/a.b" precedes
  // "/a/b". Entries promise string order, so they are sorted again.
  std::ranges::sort(bundle.entries, {}, &BundledEntry::path);
  if (std::ranges::find(bundle.entries, "/index.html", &BundledEntry::path) ==
      bundle.entries.end()) {
    return std::unexpected("front-end output " + root.string() + " has no index.html");
  }
  return bundle;
}

}  // namespace orvia::asset_embedder
