/*
 * Reads a SKILL.md text into name, description and body; text without complete front matter
 * becomes all body. read_skill_file() splits the text into lines, finds the two "---" lines and
 * hands those between to read_front_matter(), which gathers each key with its continuation lines.
 * entry_value() then turns the lines of a name or description into one string, as a plain, quoted
 * or block value. The lines are views into the caller's text, and only the finished strings are
 * copies.
 */
#include "skills/skill_file.h"

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

namespace orvia::gateway::skills {

namespace {

constexpr std::string_view kWhite = " \t\n\r\f\v";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view trim_end(std::string_view text) {
  const auto last = text.find_last_not_of(kWhite);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kWhite);
  return first == std::string_view::npos ? std::string_view{} : trim_end(text.substr(first));
}

// A line of nothing but spaces and tabs counts as indented by its whole length.
std::size_t indent_of(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? line.size() : first;
}

bool is_key_char(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '-';
}

// "|" or ">", then at most a chomping sign and an indentation digit in either order.
bool is_block_indicator(std::string_view value) {
  if (value.empty() || (value[0] != '|' && value[0] != '>') || value.size() > 3) return false;
  const auto sign = [](char ch) { return ch == '+' || ch == '-'; };
  const auto digit = [](char ch) { return ch >= '1' && ch <= '9'; };
  const auto rest = value.substr(1);
  if (rest.empty()) return true;
  if (rest.size() == 1) return sign(rest[0]) || digit(rest[0]);
  return (sign(rest[0]) && digit(rest[1])) || (digit(rest[0]) && sign(rest[1]));
}

// Lines split on LF, each without a trailing CR.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find('\n', start);
    auto line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // The last piece is added even when empty, so there is always at least one line and
    // read_skill_file() can look at lines[0] of an empty text.
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// Continuation lines, right-trimmed and de-indented by their smallest indentation, without the
// blank lines at either end.
std::vector<std::string_view> block_lines(const std::vector<std::string_view>& lines) {
  std::vector<std::string_view> out;
  for (const auto line : lines) out.push_back(trim_end(line));
  while (!out.empty() && out.back().empty()) out.pop_back();
  const auto first = std::ranges::find_if(out, [](auto line) { return !line.empty(); });
  out.erase(out.begin(), first);
  std::size_t indent = std::numeric_limits<std::size_t>::max();
  for (const auto line : out) {
    // Blank lines were trimmed to nothing and would give an indentation of 0, so they do not
    // count. Every other line is at least as long as the smallest indentation, which makes the
    // removal below fit.
    if (!line.empty()) indent = std::min(indent, indent_of(line));
  }
  for (auto& line : out) {
    if (!line.empty()) line.remove_prefix(indent);
  }
  return out;
}

// A line break becomes a space, so "a", "b" gives "a b"; a blank line between them keeps a break,
// so "a", "", "b" gives "a\nb".
std::string folded(const std::vector<std::string_view>& lines) {
  std::string out;
  std::size_t blanks = 0;
  for (const auto line : lines) {
    if (line.empty()) {
      ++blanks;
      continue;
    }
    if (!out.empty()) {
      if (blanks == 0) {
        out += ' ';
      } else {
        out.append(std::max<std::size_t>(1, blanks - 1), '\n');
      }
    }
    out += line;
    blanks = 0;
  }
  return out;
}

std::string literal(const std::vector<std::string_view>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
    out += text[i];
  }
  return out;
}

std::string plain_value(std::string_view first, const std::vector<std::string_view>& continuation) {
  std::string joined;
  const auto add = [&](std::string_view part) {
    part = trim(part);
    if (part.empty()) return;
    if (!joined.empty()) joined += ' ';
    joined += part;
  };
  // Parts are joined before the quotes are looked at, so a quoted value may run over several
  // lines: "one followed by two" on the next line gives one two.
  add(first);
  for (const auto line : continuation) add(line);
  const char quote = joined.empty() ? '\0' : joined.front();
  // A lone quote mark is both front and back; without the size test the length passed to substr
  // would wrap around.
  if (joined.size() >= 2 && (quote == '"' || quote == '\'') && joined.back() == quote) {
    return unescaped(std::string_view(joined).substr(1, joined.size() - 2));
  }
  return joined;
}

std::string entry_value(std::string_view first, const std::vector<std::string_view>& continuation) {
  const auto indicator = trim(first);
  if (!is_block_indicator(indicator)) return plain_value(first, continuation);
  const auto lines = block_lines(continuation);
  // Only the first character of the indicator picks the style; the indentation to remove comes
  // from the lines themselves, in block_lines().
  return indicator[0] == '|' ? literal(lines) : folded(lines);
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

// The entry being read: its key in lower case and its lines.
struct Entry {
  std::string key;
  std::string_view first;
  std::vector<std::string_view> continuation;
};

// Lines before the first key are skipped. A key given twice keeps its last value, as close()
// assigns again.
void read_front_matter(std::span<const std::string_view> lines, SkillFile& file) {
  Entry entry;
  bool open = false;
  const auto close = [&] {
    if (open && entry.key == "name") file.name = entry_value(entry.first, entry.continuation);
    if (open && entry.key == "description") {
      file.description = entry_value(entry.first, entry.continuation);
    }
    open = false;
  };
  for (const auto line : lines) {
    // Blank and indented lines belong to the open entry, so "name:" inside an indented block is
    // text and not a new key.
    if (open && (trim(line).empty() || indent_of(line) > 0)) {
      entry.continuation.push_back(line);
      continue;
    }
    close();
    std::size_t key_end = 0;
    while (key_end < line.size() && is_key_char(line[key_end])) ++key_end;
    // The colon must follow the key directly, but no space is needed after it. Any other line at
    // the margin leaves no entry open, so the indented lines under it are dropped too.
    if (key_end > 0 && key_end < line.size() && line[key_end] == ':') {
      entry.key = lower(line.substr(0, key_end));
      entry.first = line.substr(key_end + 1);
      entry.continuation.clear();
      open = true;
    }
  }
  // The last entry has no later line at the margin to close it.
  close();
}

}  // namespace

SkillFile read_skill_file(std::string_view text) {
  // Removed first, as the first line would otherwise not equal "---"; the line views and the
  // offset below both refer to the shortened text.
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  const auto lines = lines_of(text);
  // Both marks must be exactly "---", without indentation or trailing spaces; lines_of() has
  // already taken off a CR.
  const auto closing =
      lines[0] == "---" ? std::find(lines.begin() + 1, lines.end(), "---") : lines.end();
  if (closing == lines.end())
    return {.name = {}, .description = {}, .body = std::string(trim(text))};
  SkillFile file;
  read_front_matter(std::span(lines.begin() + 1, closing), file);
  // The body starts after the closing line's LF, wherever its CR was.
  std::size_t offset = 0;
  // Steps past one LF for each line up to and including the closing one. For "---\nname:
  // a\n---\nHi" the offset goes 4, 12, 16, where "Hi" starts; a closing line that ends the text
  // gives an empty body.
  for (auto line = lines.begin(); line <= closing; ++line) {
    offset = text.find('\n', offset);
    offset = offset == std::string_view::npos ? text.size() : offset + 1;
  }
  file.body = std::string(trim(text.substr(offset)));
  return file;
}

}  // namespace orvia::gateway::skills
