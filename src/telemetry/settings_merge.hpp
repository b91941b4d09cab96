#pragma once

#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Reads, edits and writes the coding agent's settings document without disturbing
// anything the program does not own.
namespace orvia::telemetry::settings_merge {

using Document = nlohmann::ordered_json;

// A missing or blank file reads as an empty object; anything that is not a JSON
// object is refused so the caller never overwrites it.
std::expected<Document, std::string> load_settings(const std::filesystem::path& path);

// The same for a document's text; refusals name it `source` (its path).
std::expected<Document, std::string> parse_settings(std::string_view text, std::string_view source);

// Leaves exactly one program hook group in "hooks" -> "Stop", at the position of the
// first old one (or at the end), carrying `command`.
void add_stop_hook(Document& settings, std::string_view command);

// Drops every program hook group; nothing else changes.
void remove_stop_hook(Document& settings);

// Two-space indentation, ": " separators, unescaped UTF-8, no trailing newline.
std::expected<std::string, std::string> to_json_string(const Document& document);

}  // namespace orvia::telemetry::settings_merge
