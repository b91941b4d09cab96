/*
 * Turns a tag as typed into a key for comparing and a form for showing, with ICU supplying the
 * Unicode rules. canonical_tags joins the two: the key decides which tags are the same and how
 * they sort, and the shown form is what it returns. White space and length follow JavaScript's
 * rules.
 */
#include "agents/tag_identity.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <set>

namespace orvia::gateway::agents {

namespace {

// A failed normalization gives an empty string, hence an empty key, and canonical_tags then drops
// the tag.
icu::UnicodeString normalized(const icu::Normalizer2* form, std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  auto result = form->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int>(text.size()))),
      status);
  return U_SUCCESS(status) ? result : icu::UnicodeString();
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// What JavaScript's \s and String.prototype.trim count as white space.
bool is_javascript_space(UChar32 c) {
  return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0xFEFF ||
         c == 0x2028 || c == 0x2029 || u_charType(c) == U_SPACE_SEPARATOR;
}

// Combining marks belong to neither group, so a mark that did not compose into a letter is left
// out of the key.
bool is_letter_or_number(UChar32 c) {
  const auto mask = U_MASK(u_charType(c));
  return (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

}  // namespace

// "C#" and "C++" both give "c" and so count as one tag. The root locale keeps lower case
// independent of the server's language.
std::string tag_identity_key(std::string_view tag) {
  UErrorCode status = U_ZERO_ERROR;
  auto folded = normalized(icu::Normalizer2::getNFKCInstance(status), tag);
  folded.toLower(icu::Locale::getRoot());
  icu::UnicodeString key;
  // Steps by code point, so a surrogate pair is read once as one character.
  for (int i = 0; i < folded.length(); i = folded.moveIndex32(i, 1)) {
    const UChar32 c = folded.char32At(i);
    if (is_letter_or_number(c)) key.append(c);
  }
  return utf8(key);
}

std::string tag_shown_form(std::string_view tag) {
  UErrorCode status = U_ZERO_ERROR;
  const auto composed = normalized(icu::Normalizer2::getNFCInstance(status), tag);
  icu::UnicodeString shown;
  // A space is written only when a visible character follows and something precedes it, which
  // trims both ends: "  a \t b " becomes "a b".
  bool pending_space = false;
  for (int i = 0; i < composed.length(); i = composed.moveIndex32(i, 1)) {
    const UChar32 c = composed.char32At(i);
    // Skipped without touching pending_space, so a selector between two spaces does not split the
    // run.
    if (c == 0xFE0E || c == 0xFE0F) continue;
    if (is_javascript_space(c)) {
      pending_space = true;
      continue;
    }
    if (pending_space && shown.length() > 0) shown.append(static_cast<UChar32>(' '));
    pending_space = false;
    shown.append(c);
  }
  return utf8(shown);
}

std::vector<std::string> canonical_tags(const std::vector<std::string>& tags) {
  std::vector<std::pair<std::u16string, std::string>> kept;
  std::set<std::u16string> seen;
  for (const auto& tag : tags) {
    const auto key = icu::UnicodeString::fromUTF8(tag_identity_key(tag));
    if (key.isEmpty()) continue;
    std::u16string units(key.getBuffer(), static_cast<std::size_t>(key.length()));
    // The first spelling wins: "Ops" then "ops!" leaves "Ops".
    if (!seen.insert(units).second) continue;
    kept.emplace_back(std::move(units), tag_shown_form(tag));
  }
  // Keys are unique by now, so the unstable sort still has just one possible result.
  std::ranges::sort(kept, {}, &decltype(kept)::value_type::first);
  std::vector<std::string> out;
  for (auto& [_, shown] : kept) out.push_back(std::move(shown));
  return out;
}

std::size_t utf16_length(std::string_view text) {
  return static_cast<std::size_t>(
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int>(text.size())))
          .length());
}

}  // namespace orvia::gateway::agents
