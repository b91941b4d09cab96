#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "apps/app_store.h"
#include "http/responses.h"

namespace orvia::gateway::routes {

inline constexpr std::size_t kMaxAppNameLength = 120;
inline constexpr std::size_t kMaxAppTextLength = 2000;

// Characters, not bytes: UTF-8 continuation bytes are not counted.
std::size_t text_length(std::string_view text);

// The string field `name` of a body when present, at most `max` characters.
std::expected<std::optional<std::string>, std::string> optional_text(const http::Json& body,
                                                                     const char* name,
                                                                     std::size_t max);

// An app name as stored: trimmed, not blank, at most kMaxAppNameLength characters.
std::expected<std::string, std::string> app_name(const http::Json& value);

// The manifest as stored (JSON text): tools that are tool names, a model flag, and who may read
// app data. Nothing when the body has none.
std::expected<std::optional<std::string>, std::string> read_manifest(const http::Json& body);

// A new app as a create request describes it: name, description, manifest and files.
std::expected<app_store::NewApp, std::string> read_new_app(const http::Json& body,
                                                           const std::string& owner_oid);

}  // namespace orvia::gateway::routes
