#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The table the asset embedder generates at build time from the front-end output.
namespace orvia::embedded::generated {

struct Blob {
  std::string_view compressed;  // brotli
  std::size_t original_size;
};

struct AssetEntry {
  std::string_view path;  // begins with "/"
  std::size_t blob;       // index into blobs()
};

std::span<const Blob> blobs();
// Sorted by path, each path once.
std::span<const AssetEntry> entries();
std::string_view content_security_policy();

}  // namespace orvia::embedded::generated
