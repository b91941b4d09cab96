#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::asset_embedder {

// The text of every <script> element of `html` that has no src attribute, in document order.
// Comments are skipped; an unterminated tag, element or comment is an error, because the
// browser would read the rest of the document differently from us.
std::expected<std::vector<std::string_view>, std::string> inline_scripts(std::string_view html);

}  // namespace orvia::asset_embedder
