#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace orvia::asset_embedder {

struct BundledBlob {
  std::string compressed;  // brotli, quality 11
  std::size_t original_size;
};

struct BundledEntry {
  std::string path;  // "/" + the file's path below the bundled directory
  std::size_t blob;
};

struct Bundle {
  std::vector<BundledBlob> blobs;          // each distinct content once
  std::vector<BundledEntry> entries;       // sorted by path
  std::vector<std::string> script_hashes;  // of every inline script of every HTML file, each once
};

// Compresses every file below `root`, shares one blob among identical files, hashes the
// inline scripts of the HTML files and checks that every blob decompresses to its file.
// Fails on an unreadable directory or file, a malformed HTML script, or a missing
// "/index.html".
std::expected<Bundle, std::string> bundle_directory(const std::filesystem::path& root);

}  // namespace orvia::asset_embedder
