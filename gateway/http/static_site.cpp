/*
 * Serves files from a directory tree over HTTP with browser caching. serve_static first has
 * resolve_static turn the request path into a status and a file, then builds an entity tag from
 * the file's metadata and answers 304 without opening the file when the client already holds that
 * tag. Otherwise it reads the whole file and sends it with a type and cache policy chosen from its
 * name. Nothing is kept between requests, so a replaced file is seen by the next one.
 */
#include "http/static_site.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <utility>

#include "http/responses.h"

namespace orvia::gateway::http {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so /srv/site-old is not within /srv/site although the text
// starts the same. Both paths must be canonical already, because ".." is not interpreted here.
bool is_within(const fs::path& root, const fs::path& candidate) {
  auto [root_end, ignored] =
      std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
  return root_end == root.end();
}

bool is_script(std::string_view path) { return path.ends_with(".js") || path.ends_with(".mjs"); }

bool is_file(const fs::path& path) {
  std::error_code ec;
  // The error_code overload turns a failed lookup into false instead of an exception.
  return fs::is_regular_file(path, ec);
}

}  // namespace

StaticTarget resolve_static(const fs::path& root, std::string_view request_path,
                            Fallback fallback) {
  std::error_code ec;
  const fs::path canonical_root = fs::weakly_canonical(root, ec);
  // System calls end a path at the first NUL, so the name checked could differ from the name
  // opened.
  if (ec || request_path.find('\0') != std::string_view::npos) return {404, {}};
  // Leading slashes must go: joining an absolute path with operator/ would discard the root. For
  // "/" the search gives npos, which min turns into the length, leaving an empty relative path.
  const auto relative =
      request_path.substr(std::min(request_path.find_first_not_of('/'), request_path.size()));
  // Resolves ".." and symbolic links before the containment check, and accepts a path whose last
  // parts do not exist.
  const fs::path candidate = fs::weakly_canonical(canonical_root / fs::path(relative), ec);
  if (ec) return {404, {}};
  if (!is_within(canonical_root, candidate)) return {403, {}};
  if (is_file(candidate)) return {200, candidate};
  if (fallback == Fallback::none || is_script(request_path)) return {404, {}};
  const fs::path index = canonical_root / "index.html";
  if (is_file(index)) return {200, index};
  return {404, {}};
}

std::string_view mime_type(const fs::path& file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  }};
  // The match is case-sensitive: ".PNG" falls through to the default type.
  const std::string extension = file.extension().string();
  for (const auto& [ext, type] : kTypes) {
    if (ext == extension) return type;
  }
  return "application/octet-stream";
}

bool is_content_hashed(const fs::path& file) {
  constexpr std::size_t kHashLength = 8;
  const std::string folder = file.parent_path().filename().string();
  if (folder != "assets" && folder != "chunks") return false;
  const std::string stem = file.stem().string();
  // Counts from the end because the hash may itself contain '-': in "sand-dark-Bgql_P-R", 18
  // characters, the separator is at index 9. The length test asks for at least one character of
  // name and keeps the subtraction from wrapping.
  if (stem.size() < kHashLength + 2 || stem[stem.size() - kHashLength - 1] != '-') return false;
  return std::all_of(stem.end() - kHashLength, stem.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::string_view cache_control(const fs::path& file) {
  return is_content_hashed(file) ? "public, max-age=31536000, immutable" : "no-cache";
}

std::optional<std::string> entity_tag(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  const auto modified = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return fmt::format("\"{:x}-{:x}\"", size,
                     std::chrono::file_clock::to_sys(modified).time_since_epoch().count());
}

bool if_none_match_hits(std::string_view header, std::string_view tag) {
  std::size_t at = 0;
  // Each pass handles one listed tag and moves past its closing quote. For "zz",W/"1a-2b" the
  // first pass ends at the comma; the second skips it and the W/ and compares "1a-2b", quotes
  // included, so `tag` must be quoted too.
  while (at < header.size()) {
    at = header.find_first_not_of(" \t,", at);
    if (at == std::string_view::npos) return false;
    if (header[at] == '*') return true;
    if (header.substr(at).starts_with("W/")) at += 2;
    if (at >= header.size() || header[at] != '"') return false;  // malformed: no match
    const auto close = header.find('"', at + 1);
    if (close == std::string_view::npos) return false;
    if (header.substr(at, close - at + 1) == tag) return true;
    at = close + 1;
  }
  return false;
}

void serve_static(const Request& req, Response& res, const fs::path& root, Fallback fallback) {
  const auto target = resolve_static(root, req.path, fallback);
  // Set before any return, so error answers carry it as well.
  res.set_header("X-Content-Type-Options", "nosniff");
  if (target.status != 200) {
    res.status = target.status;
    res.set_content(target.status == 403 ? "forbidden\n" : "not found\n",
                    "text/plain; charset=utf-8");
    return;
  }
  const auto tag = entity_tag(target.file);
  const auto set_validators = [&] {
    res.set_header("Cache-Control", std::string(cache_control(target.file)));
    if (tag) res.set_header("ETag", *tag);
  };
  // Without a tag there is nothing to compare, and the file is sent in full.
  if (tag && if_none_match_hits(req.get_header_value("If-None-Match"), *tag)) {
    set_validators();
    res.status = 304;
    return;
  }
  std::ifstream in(target.file, std::ios::binary);
  std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A failed open sets failbit but not eofbit, which leads here. The validators are set only
  // afterwards, so this error is not sent with the file's caching headers.
  if (!in.good() && !in.eof()) {
    res.status = 500;
    res.set_content("cannot read file\n", "text/plain; charset=utf-8");
    return;
  }
  set_validators();
  send_body(res, 200, std::move(body), mime_type(target.file));
}

}  // namespace orvia::gateway::http
