/*
 * Loads a JSON settings document, edits the program's own groups in its "hooks" -> "Stop" array
 * and turns the result back into text. Loading ends in a JSON object or an error, which is what
 * lets the edits index the document by key without checking its top-level type. Both edits pick
 * their groups with the same ownership test, so what one adds the other can find again. The edits
 * work in memory only; writing the text to disk is left to the caller.
 */
#include "telemetry/settings_merge.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "text/system_error_text.hpp"

namespace orvia::telemetry::settings_merge {
namespace {

constexpr std::string_view kOwnershipMarker = "_orviaTelemetry";
constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";
// Copying and writing a document recurse once per level: 100000 levels overflowed the stack. The
// agent's own settings nest six deep.
constexpr int kMaxDepth = 512;

struct FileText {
  bool exists = false;
  std::string text;
};

std::expected<FileText, std::string> read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is a normal result, told apart by `exists`; other open errors are failures.
    if (errno == ENOENT) return FileText{};
    return std::unexpected(text::system_error_text(errno));
  }
  FileText file{.exists = true, .text = {}};
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      // close may change errno, so the read error is saved first.
      const int error_number = errno;
      ::close(fd);
      return std::unexpected(text::system_error_text(error_number));
    }
    file.text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return file;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(kWhiteSpace) == std::string_view::npos;
}

std::string refusal(std::string_view source, std::string_view reason) {
  return std::string(source) + " is not valid JSON (" + std::string(reason) +
         "); refusing to overwrite it";
}

// Only a JSON boolean true counts: a marker of "true" or 1 leaves the group to its owner. The type
// is checked before get<bool>, which throws on other types.
bool is_owned(const Document& element) {
  if (!element.is_object()) return false;
  const auto marker = element.find(kOwnershipMarker);
  return marker != element.end() && marker->is_boolean() && marker->get<bool>();
}

Document hook_group(std::string_view command) {
  Document hook = Document::object();
  hook["type"] = "command";
  hook["command"] = command;
  Document group = Document::object();
  group[kOwnershipMarker] = true;
  group["matcher"] = "*";
  group["hooks"] = Document::array({std::move(hook)});
  return group;
}

}  // namespace

std::expected<Document, std::string> load_settings(const std::filesystem::path& path) {
  auto file = read_file(path);
  if (!file) return std::unexpected(file.error());
  if (!file->exists) return Document::object();
  return parse_settings(file->text, path.string());
}

std::expected<Document, std::string> parse_settings(std::string_view text,
                                                    std::string_view source) {
  if (is_blank(text)) return Document::object();
  Document document;
  bool too_deep = false;
  // The callback only records excess depth. It returns true throughout because false would make
  // the parser drop the value; the refusal follows once parsing is done.
  const auto note_depth = [&](int depth, Document::parse_event_t, Document&) {
    too_deep = too_deep || depth > kMaxDepth;
    return true;
  };
  try {
    document = Document::parse(text, note_depth);
  } catch (const Document::exception& error) {
    // Not only syntax: a number no double holds (1e400) is refused too.
    return std::unexpected(refusal(source, error.what()));
  }
  if (too_deep) {
    return std::unexpected(
        refusal(source, "nested more than " + std::to_string(kMaxDepth) + " levels deep"));
  }
  if (!document.is_object()) {
    return std::unexpected(refusal(
        source, std::string("the top-level value is ") + document.type_name() + ", not an object"));
  }
  return document;
}

void add_stop_hook(Document& settings, std::string_view command) {
  // operator[] adds a missing key as null, so the type check below covers both an absent and a
  // wrongly typed value. ordered_json keeps members in a vector: adding another key to `settings`
  // here would invalidate this reference.
  auto& hooks = settings["hooks"];
  if (!hooks.is_object()) hooks = Document::object();
  auto& stop = hooks["Stop"];
  if (!stop.is_array()) stop = Document::array();

  auto& groups = stop.get_ref<Document::array_t&>();
  const auto first_owned = std::ranges::find_if(groups, is_owned);
  // The index is taken before erasing and stays right, since nothing ahead of the first owned
  // group is removed. [A, old, B] gives 1, shrinks to [A, B] and becomes [A, new, B]. Without an
  // owned group it equals the size, which leads to the append below.
  const auto position = static_cast<std::size_t>(first_owned - groups.begin());
  std::erase_if(groups, is_owned);

  auto group = hook_group(command);
  if (position < groups.size()) {
    groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(position), std::move(group));
  } else {
    groups.push_back(std::move(group));
  }
}

void remove_stop_hook(Document& settings) {
  // find is used instead of operator[] so that a removal never creates the keys it looks for.
  const auto hooks = settings.find("hooks");
  if (hooks == settings.end() || !hooks->is_object()) return;
  const auto stop = hooks->find("Stop");
  if (stop == hooks->end() || !stop->is_array()) return;
  std::erase_if(stop->get_ref<Document::array_t&>(), is_owned);
}

std::expected<std::string, std::string> to_json_string(const Document& document) {
  try {
    // The strict handler throws on text that is not UTF-8 instead of replacing bytes, and the
    // catch turns that into an error result.
    return document.dump(2, ' ', false, Document::error_handler_t::strict);
  } catch (const Document::type_error& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace orvia::telemetry::settings_merge
