#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvia::gateway::agents {

// Two tags are one when their identity keys are equal: NFKC, lower case (full mapping), and only
// the letters and numbers kept. An empty key is no tag at all.
std::string tag_identity_key(std::string_view tag);

// How a tag is shown and stored: NFC, without the variation selectors U+FE0E and U+FE0F, runs of
// white space as one space, trimmed.
std::string tag_shown_form(std::string_view tag);

// The first shown form of each identity, sorted by identity key in UTF-16 code-unit order.
std::vector<std::string> canonical_tags(const std::vector<std::string>& tags);

// The length JavaScript gives the text (UTF-16 code units).
std::size_t utf16_length(std::string_view utf8);

}  // namespace orvia::gateway::agents
