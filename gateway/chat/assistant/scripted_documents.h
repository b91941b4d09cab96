#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string_view>

#include "context.h"

namespace orvia::gateway::chat {

inline constexpr std::string_view kDocumentTool = "documents_create";

// What the scripted `documents_create` gives: the document stored for its owner, with a fresh
// download link and, for a csv, a table preview of its rows. Callers hold the lock.
nlohmann::ordered_json create_scripted_document(Context& ctx, std::string_view owner_oid,
                                                const nlohmann::ordered_json& input,
                                                std::chrono::system_clock::time_point now);

// The arguments of the scripted call for a document of this format ("csv", "md" or "pdf").
nlohmann::ordered_json scripted_document_input(std::string_view format);

}  // namespace orvia::gateway::chat
