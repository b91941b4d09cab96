/*
 * Builds a chat message as JSON from the stream of chunks that describe it. Each chunk is
 * dispatched on its type and adds to or changes the `parts` array, where a "step-start" part marks
 * the beginning of each step. Open text and reasoning are tracked by their index in that array,
 * while the argument text of a streaming tool call is gathered separately and parsed again after
 * each delta, with a repair pass for JSON that is cut short. An error chunk freezes the message as
 * it stands.
 */
#include "chat/turns/message_assembly.h"

#include <array>
#include <functional>
#include <vector>

namespace orvia::gateway::chat {

namespace {

// A missing field and one that isn't a string both read as empty, so a malformed chunk doesn't
// throw here.
std::string text_of(const Json& chunk, const char* name) {
  const auto found = chunk.find(name);
  return found != chunk.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A field the chunk carries, or nothing; the client keeps a field it sent and drops one it did not.
std::optional<Json> field(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) return std::nullopt;
  return *found;
}

void copy_if_present(Json& part, const Json& chunk, const char* name) {
  if (const auto found = chunk.find(name); found != chunk.end()) part[name] = *found;
}

// A value of JSON null is still a value and is stored; only nullopt removes the field. A tool that
// returns null therefore keeps `"output": null`, while a chunk without output leaves none.
void set_or_erase(Json& part, const char* name, const std::optional<Json>& value) {
  if (value) {
    part[name] = *value;
  } else {
    part.erase(name);
  }
}

// Recurses only where both sides hold an object: {"a":{"x":1}} with {"a":{"y":2}} gives
// {"a":{"x":1,"y":2}}. Arrays and scalars are replaced whole, and a null override is written as
// null rather than deleting the key.
void merge_objects(Json& base, const Json& overrides) {
  for (const auto& [key, value] : overrides.items()) {
    if (value.is_object() && base.contains(key) && base[key].is_object()) {
      merge_objects(base[key], value);
    } else {
      base[key] = value;
    }
  }
}

// Null metadata in a chunk changes nothing. When both sides are present and either one isn't an
// object, the existing metadata stays.
void merge_metadata(Json& message, const Json& chunk) {
  const auto found = chunk.find("messageMetadata");
  if (found == chunk.end() || found->is_null()) return;
  const auto existing = message.find("metadata");
  if (existing == message.end() || existing->is_null()) {
    message["metadata"] = *found;
  } else if (existing->is_object() && found->is_object()) {
    merge_objects(*existing, *found);
  }
}

// "dynamic-tool" doesn't begin with "tool-", so a part is never of both kinds.
bool is_static_tool_part(const Json& part) { return part.value("type", "").starts_with("tool-"); }

bool is_dynamic_tool_part(const Json& part) { return part.value("type", "") == "dynamic-tool"; }

// The current step first (its first match), then the whole message, newest first: where the
// client looks a call up.
Json* find_tool_part(Json& parts, const std::function<bool(const Json&)>& matches) {
  // The pointer returned leads into the array itself, so it must not be used after `parts` has
  // grown or lost elements.
  const std::size_t step = current_step_start(parts);
  for (std::size_t i = step; i < parts.size(); ++i) {
    if (is_tool_part(parts[i]) && matches(parts[i])) return &parts[i];
  }
  for (std::size_t i = parts.size(); i > 0; --i) {
    if (is_tool_part(parts[i - 1]) && matches(parts[i - 1])) return &parts[i - 1];
  }
  return nullptr;
}

Json* find_call(Json& parts, const std::string& tool_call_id) {
  return find_tool_part(
      parts, [&](const Json& part) { return part.value("toolCallId", "") == tool_call_id; });
}

// What one chunk writes into a tool part. Unset fields are removed from the part, except title,
// tool metadata and provider execution, which keep their earlier value.
struct ToolUpdate {
  std::string tool_call_id;
  std::string tool_name;
  // Selects the shape of the part: "dynamic-tool" with a separate `toolName`, or the name folded
  // into the type as "tool-" plus the name.
  bool dynamic = false;
  std::string state;
  std::optional<Json> input{};
  std::optional<Json> output{};
  std::optional<Json> error_text{};
  std::optional<Json> raw_input{};
  std::optional<Json> preliminary{};
  std::optional<Json> title{};
  std::optional<Json> tool_metadata{};
  std::optional<Json> provider_executed{};
};

// Updates `existing`, else the call's part of the same kind in the current step, else adds one.
void write_tool_part(Json& parts, Json* existing, const ToolUpdate& update) {
  Json* part = existing;
  // The search stays within the current step, so a call id that occurred in an earlier step gets a
  // new part here. A caller that means an older part has to pass it as `existing`.
  for (std::size_t i = current_step_start(parts); part == nullptr && i < parts.size(); ++i) {
    const bool same_kind =
        update.dynamic ? is_dynamic_tool_part(parts[i]) : is_static_tool_part(parts[i]);
    if (same_kind && parts[i].value("toolCallId", "") == update.tool_call_id) part = &parts[i];
  }
  if (part == nullptr) {
    parts.push_back(update.dynamic ? Json{{"type", "dynamic-tool"}, {"toolName", update.tool_name}}
                                   : Json{{"type", "tool-" + update.tool_name}});
    part = &parts.back();
    (*part)["toolCallId"] = update.tool_call_id;
  } else if (update.dynamic) {
    (*part)["toolName"] = update.tool_name;
  } else {
    (*part)["type"] = "tool-" + update.tool_name;
  }
  (*part)["state"] = update.state;
  // From here on each write states the full set of these five fields. A caller that wants to keep
  // one must read it from the part and pass it back in.
  set_or_erase(*part, "input", update.input);
  set_or_erase(*part, "output", update.output);
  set_or_erase(*part, "errorText", update.error_text);
  set_or_erase(*part, "rawInput", update.raw_input);
  set_or_erase(*part, "preliminary", update.preliminary);
  if (update.title) (*part)["title"] = *update.title;
  if (update.tool_metadata) (*part)["toolMetadata"] = *update.tool_metadata;
  if (update.provider_executed) (*part)["providerExecuted"] = *update.provider_executed;
}

// States of the scanner in `repair_json`, held on a stack. The top says what may come next, and
// the entries below it are the enclosing values still open.
enum class Scan {
  root,
  finish,
  object_start,
  object_after_comma,
  object_key,
  object_after_key,
  object_before_value,
  object_after_value,
  string,
  string_escape,
  string_unicode_escape,
  array_start,
  array_after_value,
  array_after_comma,
  number,
  literal,
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool starts_literal(std::string_view partial) {
  return std::string_view("true").starts_with(partial) ||
         std::string_view("false").starts_with(partial) ||
         std::string_view("null").starts_with(partial);
}

// Cuts the text after its last complete token and closes every string, object and array still
// open; a literal cut short is completed.
std::string repair_json(const std::string& input) {
  std::vector<Scan> stack{Scan::root};
  // Index of the last character at which the text can be cut and then closed. It starts at -1, so
  // text without any usable character yields an empty prefix.
  std::ptrdiff_t last_valid = -1;
  std::size_t literal_start = 0;
  int unicode_digits = 0;
  // Starts a value if `c` can begin one; whitespace and other characters change nothing. The top
  // is first overwritten with the state to resume in and then the inner state is pushed, so
  // popping the value later lands in the right place.
  const auto value_start = [&](char c, std::size_t i, Scan after) {
    const auto enter = [&](Scan inside) {
      stack.back() = after;
      stack.push_back(inside);
    };
    if (c == '"') {
      last_valid = static_cast<std::ptrdiff_t>(i);
      enter(Scan::string);
    } else if (c == 'f' || c == 't' || c == 'n') {
      last_valid = static_cast<std::ptrdiff_t>(i);
      literal_start = i;
      enter(Scan::literal);
    } else if (c == '-') {
      // A lone minus is not yet a number, so the cut point stays put: `{"a":-` is repaired to
      // `{}`.
      enter(Scan::number);
    } else if (is_digit(c)) {
      last_valid = static_cast<std::ptrdiff_t>(i);
      enter(Scan::number);
    } else if (c == '{') {
      last_valid = static_cast<std::ptrdiff_t>(i);
      enter(Scan::object_start);
    } else if (c == '[') {
      last_valid = static_cast<std::ptrdiff_t>(i);
      enter(Scan::array_start);
    }
  };
  const auto after_value = [&](char c, std::size_t i) {
    const bool object = stack.back() == Scan::object_after_value;
    if (c == ',') {
      // The comma doesn't move the cut point, which is how a trailing one disappears: `{"a":[1,`
      // becomes `{"a":[1]}`.
      stack.back() = object ? Scan::object_after_comma : Scan::array_after_comma;
    } else if (c == (object ? '}' : ']')) {
      last_valid = static_cast<std::ptrdiff_t>(i);
      stack.pop_back();
    }
  };
  const auto ends_value = [&] {
    return stack.back() == Scan::object_after_value || stack.back() == Scan::array_after_value;
  };
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    switch (stack.back()) {
      case Scan::root:
        value_start(c, i, Scan::finish);
        break;
      // Whatever follows the complete top-level value is never marked valid and so is cut off.
      case Scan::finish:
        break;
      case Scan::object_start:
        if (c == '"') {
          // Neither the key nor its colon moves the cut point, because a key without a value can't
          // be closed: `{"a":1,"b` becomes `{"a":1}`.
          stack.back() = Scan::object_key;
        } else if (c == '}') {
          last_valid = static_cast<std::ptrdiff_t>(i);
          stack.pop_back();
        }
        break;
      case Scan::object_after_comma:
        if (c == '"') stack.back() = Scan::object_key;
        break;
      case Scan::object_key:
        if (c == '"') stack.back() = Scan::object_after_key;
        break;
      case Scan::object_after_key:
        if (c == ':') stack.back() = Scan::object_before_value;
        break;
      case Scan::object_before_value:
        value_start(c, i, Scan::object_after_value);
        break;
      case Scan::object_after_value:
        after_value(c, i);
        break;
      case Scan::string:
        if (c == '"') {
          stack.pop_back();
          last_valid = static_cast<std::ptrdiff_t>(i);
        } else if (c == '\\') {
          // The backslash is not marked valid until its escape is complete, so `"ab\` is closed as
          // `"ab"`.
          stack.push_back(Scan::string_escape);
        } else {
          last_valid = static_cast<std::ptrdiff_t>(i);
        }
        break;
      case Scan::string_escape:
        stack.pop_back();
        if (c == 'u') {
          unicode_digits = 0;
          stack.push_back(Scan::string_unicode_escape);
        } else {
          last_valid = static_cast<std::ptrdiff_t>(i);
        }
        break;
      case Scan::string_unicode_escape:
        // A unicode escape counts only with its fourth hex digit; a shorter one is cut back to
        // before its backslash.
        if (is_hex_digit(c) && ++unicode_digits == 4) {
          stack.pop_back();
          last_valid = static_cast<std::ptrdiff_t>(i);
        }
        break;
      case Scan::array_start:
        if (c == ']') {
          last_valid = static_cast<std::ptrdiff_t>(i);
          stack.pop_back();
        } else {
          last_valid = static_cast<std::ptrdiff_t>(i);
          value_start(c, i, Scan::array_after_value);
        }
        break;
      case Scan::array_after_value:
        if (c == ',' || c == ']') {
          after_value(c, i);
        } else {
          last_valid = static_cast<std::ptrdiff_t>(i);
        }
        break;
      case Scan::array_after_comma:
        value_start(c, i, Scan::array_after_value);
        break;
      case Scan::number:
        if (is_digit(c)) {
          last_valid = static_cast<std::ptrdiff_t>(i);
        } else if (c != 'e' && c != 'E' && c != '-' && c != '.') {
          stack.pop_back();
          const bool closes = c == ',' || (c == '}' && stack.back() == Scan::object_after_value) ||
                              (c == ']' && stack.back() == Scan::array_after_value);
          // The character that ends a number may also be the comma or bracket of the enclosing
          // container, so it is handled again there. `ends_value` excludes a top-level number,
          // which has no container.
          if (closes && ends_value()) after_value(c, i);
        }
        break;
      case Scan::literal:
        // Tests everything since the literal began, so "tr" goes on while "true," ends the literal
        // and passes the comma to the container.
        if (starts_literal(std::string_view(input).substr(literal_start, i + 1 - literal_start))) {
          last_valid = static_cast<std::ptrdiff_t>(i);
        } else {
          stack.pop_back();
          if (ends_value()) after_value(c, i);
        }
        break;
    }
  }
  std::string result = input.substr(0, static_cast<std::size_t>(last_valid + 1));
  // Runs from the innermost state outwards so that the closers nest correctly. For `{"a": [1, 2`
  // the number adds nothing, the array adds `]` and the object `}`, giving `{"a": [1, 2]}`.
  for (auto scan = stack.rbegin(); scan != stack.rend(); ++scan) {
    switch (*scan) {
      case Scan::string:
        result += '"';
        break;
      case Scan::object_start:
      case Scan::object_after_comma:
      case Scan::object_key:
      case Scan::object_after_key:
      case Scan::object_before_value:
      case Scan::object_after_value:
        result += '}';
        break;
      case Scan::array_start:
      case Scan::array_after_comma:
      case Scan::array_after_value:
        result += ']';
        break;
      case Scan::literal: {
        // A literal still on the stack reaches to the end of the input, so the rest of the word
        // can be appended directly: `{"a":tr` gains "ue" and then the brace.
        const std::string_view partial = std::string_view(input).substr(literal_start);
        for (const std::string_view word : {"true", "false", "null"}) {
          if (word.starts_with(partial)) {
            result += word.substr(partial.size());
            break;
          }
        }
        break;
      }
      // An unfinished escape adds nothing itself; the string state beneath it supplies the quote.
      default:
        break;
    }
  }
  return result;
}

// Reads argument text cut off anywhere, as the client does while a call streams. Nothing when
// even the repaired text is not JSON.
std::optional<Json> parse_partial_json(const std::string& text) {
  // The `false` argument makes a failed parse return a discarded value instead of throwing.
  // Complete text is taken as it is, and only text that fails goes through the repair.
  auto parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) parsed = Json::parse(repair_json(text), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace

// Index just past the last step marker, or 0 without one. With [step-start, text, step-start,
// tool] the result is 3. When the marker is the last part the result equals the size, so loops
// from here find nothing.
std::size_t current_step_start(const Json& parts) {
  for (std::size_t i = parts.size(); i > 0; --i) {
    if (parts[i - 1].value("type", "") == "step-start") return i;
  }
  return 0;
}

bool is_tool_part(const Json& part) {
  return is_static_tool_part(part) || is_dynamic_tool_part(part);
}

std::string tool_name_of(const Json& part) {
  const std::string type = part.value("type", "");
  if (type == "dynamic-tool") return part.value("toolName", "");
  // Cuts at the first hyphen only, so "tool-get-weather" gives "get-weather".
  return type.substr(type.find('-') + 1);
}

MessageAssembly::MessageAssembly(Json message) : message_(std::move(message)) {
  if (!message_.contains("parts") || !message_["parts"].is_array()) {
    message_["parts"] = Json::array();
  }
  // A call of the stored message's last step that was still streaming goes on streaming.
  const auto& parts = message_["parts"];
  for (std::size_t i = current_step_start(parts); i < parts.size(); ++i) {
    const auto& part = parts[i];
    if (!is_tool_part(part) || part.value("state", "") != "input-streaming") continue;
    // The text gathered so far comes back from `rawInput`, so the next delta is appended to it
    // instead of starting over.
    partial_calls_[part.value("toolCallId", "")] = {
        text_of(part, "rawInput"), tool_name_of(part), is_dynamic_tool_part(part),
        field(part, "title"), field(part, "toolMetadata")};
  }
}

// A delta whose id has no open part is dropped. The open maps hold indexes rather than pointers
// because `parts` may reallocate as it grows.
void MessageAssembly::append_delta(bool reasoning, const std::string& id, std::string_view delta) {
  if (ended_) return;
  const auto& open = reasoning ? open_reasoning_ : open_text_;
  const auto found = open.find(id);
  if (found == open.end()) return;
  auto& text = message_["parts"][found->second]["text"];
  if (text.is_string()) text.get_ref<std::string&>() += delta;
}

void MessageAssembly::apply_tool_chunk(const std::string& type, const Json& chunk) {
  auto& parts = message_["parts"];
  const std::string id = text_of(chunk, "toolCallId");
  if (type == "tool-input-start") {
    const bool dynamic = chunk.value("dynamic", false);
    // Begins with empty text, so a second start for the same id discards the arguments gathered
    // before.
    partial_calls_[id] = {"", text_of(chunk, "toolName"), dynamic, field(chunk, "title"),
                          field(chunk, "toolMetadata")};
    write_tool_part(parts, nullptr,
                    {.tool_call_id = id,
                     .tool_name = text_of(chunk, "toolName"),
                     .dynamic = dynamic,
                     .state = "input-streaming",
                     .title = field(chunk, "title"),
                     .tool_metadata = field(chunk, "toolMetadata"),
                     .provider_executed = field(chunk, "providerExecuted")});
  } else if (type == "tool-input-delta") {
    const auto found = partial_calls_.find(id);
    if (found == partial_calls_.end()) return;
    auto& call = found->second;
    call.text += text_of(chunk, "inputTextDelta");
    // The whole text is parsed again on each delta: `{"city":"Ro` shows the input {"city":"Ro"},
    // and adding `me"}` makes it {"city":"Rome"}. If even the repaired text doesn't parse, the
    // part has no input for now, but its raw text stays.
    write_tool_part(parts, nullptr,
                    {.tool_call_id = id,
                     .tool_name = call.tool_name,
                     .dynamic = call.dynamic,
                     .state = "input-streaming",
                     .input = parse_partial_json(call.text),
                     .raw_input = call.text,
                     .title = call.title,
                     .tool_metadata = call.tool_metadata});
  } else if (type == "tool-input-available") {
    // The chunk's final input replaces the one guessed from partial text, and leaving `raw_input`
    // unset removes the streamed text from the part.
    write_tool_part(parts, nullptr,
                    {.tool_call_id = id,
                     .tool_name = text_of(chunk, "toolName"),
                     .dynamic = chunk.value("dynamic", false),
                     .state = "input-available",
                     .input = field(chunk, "input"),
                     .title = field(chunk, "title"),
                     .tool_metadata = field(chunk, "toolMetadata"),
                     .provider_executed = field(chunk, "providerExecuted")});
  } else if (type == "tool-input-error") {
    bool dynamic = chunk.value("dynamic", false);
    // The kind of the part already in this step outranks the chunk's flag; with the wrong kind
    // `write_tool_part` would not match it and would add a second part for the same call.
    for (std::size_t i = current_step_start(parts); i < parts.size(); ++i) {
      if (is_tool_part(parts[i]) && parts[i].value("toolCallId", "") == id) {
        dynamic = is_dynamic_tool_part(parts[i]);
        break;
      }
    }
    // A static call's input failed to parse, so the client keeps it only as raw input.
    write_tool_part(parts, nullptr,
                    {.tool_call_id = id,
                     .tool_name = text_of(chunk, "toolName"),
                     .dynamic = dynamic,
                     .state = "output-error",
                     .input = dynamic ? field(chunk, "input") : std::nullopt,
                     .error_text = field(chunk, "errorText"),
                     .raw_input = dynamic ? std::nullopt : field(chunk, "input"),
                     .tool_metadata = field(chunk, "toolMetadata"),
                     .provider_executed = field(chunk, "providerExecuted")});
  } else if (type == "tool-output-available" || type == "tool-output-error") {
    // Searches beyond the current step, so a result that arrives after a later step began still
    // reaches its call. A result for an unknown call is ignored.
    Json* part = find_call(parts, id);
    if (part == nullptr) return;
    const bool dynamic = is_dynamic_tool_part(*part);
    const bool available = type == "tool-output-available";
    auto tool_metadata = field(chunk, "toolMetadata");
    if (!tool_metadata) tool_metadata = field(*part, "toolMetadata");
    // Input is passed back in because the write would otherwise erase it. `preliminary` comes from
    // this chunk alone, so a final output without it clears the mark left by an earlier one.
    write_tool_part(parts, part,
                    {.tool_call_id = id,
                     .tool_name = tool_name_of(*part),
                     .dynamic = dynamic,
                     .state = available ? "output-available" : "output-error",
                     .input = field(*part, "input"),
                     .output = available ? field(chunk, "output") : std::nullopt,
                     .error_text = available ? std::nullopt : field(chunk, "errorText"),
                     .raw_input = available || dynamic ? std::nullopt : field(*part, "rawInput"),
                     .preliminary = available ? field(chunk, "preliminary") : std::nullopt,
                     .title = field(*part, "title"),
                     .tool_metadata = tool_metadata,
                     .provider_executed = field(chunk, "providerExecuted")});
  } else if (type == "tool-output-denied") {
    // Only the state changes; the input and any approval stay on the part.
    if (Json* part = find_call(parts, id)) (*part)["state"] = "output-denied";
  } else if (type == "tool-approval-request") {
    Json* part = find_call(parts, id);
    if (part == nullptr) return;
    // Built anew for each request, so a decision recorded for an earlier request on this part
    // doesn't survive.
    Json approval = {{"id", text_of(chunk, "approvalId")}};
    copy_if_present(approval, chunk, "reason");
    if (chunk.value("isAutomatic", false)) approval["isAutomatic"] = true;
    if (const auto descriptor = field(chunk, "approvalDescriptor")) {
      approval["descriptor"] = *descriptor;
    }
    copy_if_present(approval, chunk, "inputSchemaInput");
    copy_if_present(approval, chunk, "signature");
    (*part)["state"] = "approval-requested";
    (*part)["approval"] = std::move(approval);
  } else if (type == "tool-approval-response") {
    const std::string approval_id = text_of(chunk, "approvalId");
    // The response is matched by approval id, not by call id, so it finds only a part whose
    // request was applied before.
    Json* part = find_tool_part(parts, [&](const Json& candidate) {
      const auto approval = candidate.find("approval");
      return approval != candidate.end() && approval->is_object() &&
             approval->value("id", "") == approval_id;
    });
    if (part == nullptr) return;
    // The reason on a decided approval is the user's; the request's reason does not carry over.
    auto& approval = (*part)["approval"];
    approval.erase("reason");
    // A response without `approved` counts as a refusal.
    approval["approved"] = chunk.value("approved", false);
    copy_if_present(approval, chunk, "reason");
    (*part)["state"] = "approval-responded";
  }
}

// Chunk types that match no branch are ignored, as is everything after an error.
void MessageAssembly::apply(const Json& chunk) {
  if (ended_) return;
  const std::string type = text_of(chunk, "type");
  auto& parts = message_["parts"];
  if (type == "start") {
    if (const auto id = chunk.find("messageId"); id != chunk.end() && id->is_string()) {
      message_["id"] = *id;
    }
    merge_metadata(message_, chunk);
  } else if (type == "text-start") {
    parts.push_back({{"type", "text"}, {"text", ""}, {"state", "streaming"}});
    // The index stays right because parts are only appended, except in reset-step, which also
    // prunes these maps.
    open_text_[text_of(chunk, "id")] = parts.size() - 1;
  } else if (type == "reasoning-start") {
    const std::string id = text_of(chunk, "id");
    parts.push_back({{"type", "reasoning"}, {"id", id}, {"text", ""}, {"state", "streaming"}});
    open_reasoning_[id] = parts.size() - 1;
  } else if (type == "text-delta" || type == "reasoning-delta") {
    append_delta(type == "reasoning-delta", text_of(chunk, "id"), text_of(chunk, "delta"));
  } else if (type == "text-end" || type == "reasoning-end") {
    auto& open = type == "text-end" ? open_text_ : open_reasoning_;
    if (const auto found = open.find(text_of(chunk, "id")); found != open.end()) {
      parts[found->second]["state"] = "done";
      // Once forgotten, the id can be opened again by a later start, and stray deltas for it no
      // longer alter the finished part.
      open.erase(found);
    }
  } else if (type.starts_with("tool-")) {
    apply_tool_chunk(type, chunk);
  } else if (type == "source-url" || type == "source-document") {
    Json part = {{"type", type}};
    const bool url = type == "source-url";
    // Both arms must have the same array type and so the same length, which is why `filename` is
    // copied separately below.
    for (const char* name : url ? std::array{"sourceId", "url", "title"}
                                : std::array{"sourceId", "mediaType", "title"}) {
      copy_if_present(part, chunk, name);
    }
    if (!url) copy_if_present(part, chunk, "filename");
    parts.push_back(std::move(part));
  } else if (type == "file" || type == "reasoning-file") {
    // Both chunk types are stored as a plain "file" part.
    Json part = {{"type", "file"}};
    copy_if_present(part, chunk, "mediaType");
    copy_if_present(part, chunk, "url");
    parts.push_back(std::move(part));
  } else if (type == "custom") {
    parts.push_back(chunk);
  } else if (type.starts_with("data-")) {
    // Turn progress is for the live view only.
    if (type == "data-turn-status" || chunk.value("transient", false)) return;
    // A data chunk with an id updates the part of the same type and id anywhere in the message.
    // Without an id, or with a null one, each chunk adds its own part.
    if (const auto id = chunk.find("id"); id != chunk.end() && !id->is_null()) {
      for (auto& part : parts) {
        if (part.value("type", "") == type && part.value("id", Json()) == *id) {
          set_or_erase(part, "data", field(chunk, "data"));
          return;
        }
      }
    }
    parts.push_back(chunk);
  } else if (type == "start-step") {
    parts.push_back({{"type", "step-start"}});
  } else if (type == "finish-step") {
    // Parts that were never ended keep the state "streaming", but later deltas no longer reach
    // them.
    open_text_.clear();
    open_reasoning_.clear();
  } else if (type == "reset-step") {
    const std::size_t step = current_step_start(parts);
    // The step marker itself is kept, so new chunks refill the same step.
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(step), parts.end());
    for (auto* open : {&open_text_, &open_reasoning_}) {
      // Entries at or past the cut would point at erased parts, or at whatever is appended in
      // their place.
      std::erase_if(*open, [&](const auto& entry) { return entry.second >= step; });
    }
  } else if (type == "finish" || type == "message-metadata") {
    merge_metadata(message_, chunk);
  } else if (type == "error") {
    ended_ = true;
  }
}

}  // namespace orvia::gateway::chat
