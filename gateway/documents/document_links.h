#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "context.h"
#include "documents/document_store.h"
#include "http/responses.h"

namespace orvia::gateway::documents {

// The refusal for a document that is missing, another person's or past its lifetime.
inline constexpr std::string_view kGoneError = "document not found";

// How long a minted link works.
inline constexpr auto kLinkLifetime = std::chrono::minutes(15);

enum class Intent { download, view };

std::string_view intent_name(Intent intent);

// The signature of a link to the document for this intent, valid until `expires` (Unix seconds):
// HMAC-SHA-256 under the gateway's signing key, base64url.
std::string link_signature(std::string_view key, std::string_view document_id, Intent intent,
                           std::int64_t expires);
bool valid_signature(std::string_view key, std::string_view document_id, Intent intent,
                     std::int64_t expires, std::string_view signature);

// PDFs open in the browser's viewer when asked to be viewed; everything else downloads.
std::string_view disposition_of(const DocumentRow& row, Intent intent);

// A fresh link to the document's content: {downloadUrl, disposition, expiresAt}.
http::Json mint_link(const Context& ctx, const DocumentRow& row, Intent intent,
                     std::chrono::system_clock::time_point now);

std::int64_t unix_seconds(std::chrono::system_clock::time_point when);

}  // namespace orvia::gateway::documents
