/*
 * Builds a chat message out of stream chunks, applied one by one in order. apply() goes by the
 * chunk's type and appends a part, changes an earlier one or merges metadata. Text and reasoning
 * parts are found through maps from stream id to index in `parts`, with an entry only while the
 * part is open; tool parts are found by searching for their call or approval id. Chunks of an
 * unknown type change nothing.
 */
#include "chat/turns/message_assembly.h"

namespace orvia::gateway::chat {

namespace {

// Gives "" for a missing field and also for one of another type, where value() would throw.
std::string text_of(const Json& chunk, const char* name) {
  const auto found = chunk.find(name);
  return found != chunk.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Merges one level deep: a key that exists already is overwritten whole, nested objects included,
// and other keys stay.
void merge_metadata(Json& message, const Json& chunk, const char* name) {
  const auto found = chunk.find(name);
  if (found == chunk.end() || !found->is_object()) return;
  if (!message.contains("metadata") || !message["metadata"].is_object()) {
    message["metadata"] = Json::object();
  }
  for (const auto& [key, value] : found->items()) message["metadata"][key] = value;
}

// Keeps a missing field apart from a null one: null is copied, a missing field adds no key.
void copy_if_present(Json& part, const Json& chunk, const char* name) {
  if (const auto found = chunk.find(name); found != chunk.end()) part[name] = *found;
}

}  // namespace

// Gives the index after the last step-start, or 0 without one. For [text, step-start, tool-a] it
// is 2; when the marker is the last part, the result equals parts.size().
std::size_t current_step_start(const Json& parts) {
  for (std::size_t i = parts.size(); i > 0; --i) {
    if (parts[i - 1].value("type", "") == "step-start") return i;
  }
  return 0;
}

bool is_tool_part(const Json& part) {
  const std::string type = part.value("type", "");
  return type.starts_with("tool-") || type == "dynamic-tool";
}

// Cuts at the first dash only, so "tool-web-search" gives "web-search".
std::string tool_name_of(const Json& part) {
  const std::string type = part.value("type", "");
  if (type == "dynamic-tool") return part.value("toolName", "");
  return type.substr(type.find('-') + 1);
}

// The other methods rely on `parts` being an array, so that is ensured once here. Parts the
// message already has are kept.
MessageAssembly::MessageAssembly(Json message) : message_(std::move(message)) {
  if (!message_.contains("parts") || !message_["parts"].is_array()) {
    message_["parts"] = Json::array();
  }
}

// Looks in the current step first and then in the whole message, so a call id used again in a
// later step finds the newer part, while a result for an earlier step is still matched. The
// pointer is good only until parts are added or removed.
Json* MessageAssembly::find_tool_part(const std::string& tool_call_id) {
  auto& parts = message_["parts"];
  const std::size_t step = current_step_start(parts);
  for (std::size_t pass = 0; pass < 2; ++pass) {
    for (std::size_t i = pass == 0 ? step : 0; i < parts.size(); ++i) {
      if (is_tool_part(parts[i]) && parts[i].value("toolCallId", "") == tool_call_id) {
        return &parts[i];
      }
    }
  }
  return nullptr;
}

Json* MessageAssembly::find_approval_part(const std::string& approval_id) {
  for (auto& part : message_["parts"]) {
    if (is_tool_part(part) && part.contains("approval") && part["approval"].is_object() &&
        part["approval"].value("id", "") == approval_id) {
      return &part;
    }
  }
  return nullptr;
}

// A delta whose id has no open part is dropped, such as one that comes after its end chunk or
// after a reset-step.
void MessageAssembly::append_delta(bool reasoning, const std::string& id, std::string_view delta) {
  const auto& open = reasoning ? open_reasoning_ : open_text_;
  const auto found = open.find(id);
  if (found == open.end()) return;
  auto& text = message_["parts"][found->second]["text"];
  if (text.is_string()) text.get_ref<std::string&>() += delta;
}

void MessageAssembly::apply(const Json& chunk) {
  const std::string type = text_of(chunk, "type");
  // ordered_json keeps object members in a vector, so adding a key to `message_` can move `parts`.
  // The branches that may add one (start, finish and message-metadata) don't use this reference
  // afterwards.
  auto& parts = message_["parts"];
  if (type == "start") {
    if (const auto id = text_of(chunk, "messageId"); !id.empty()) message_["id"] = id;
    merge_metadata(message_, chunk, "messageMetadata");
  } else if (type == "text-start" || type == "reasoning-start") {
    const bool text = type == "text-start";
    // The map stores an index and not a pointer, since a later push_back may move the parts.
    parts.push_back({{"type", text ? "text" : "reasoning"}, {"text", ""}, {"state", "streaming"}});
    (text ? open_text_ : open_reasoning_)[text_of(chunk, "id")] = parts.size() - 1;
  } else if (type == "text-delta" || type == "reasoning-delta") {
    append_delta(type == "reasoning-delta", text_of(chunk, "id"), text_of(chunk, "delta"));
  } else if (type == "text-end" || type == "reasoning-end") {
    auto& open = type == "text-end" ? open_text_ : open_reasoning_;
    if (const auto found = open.find(text_of(chunk, "id")); found != open.end()) {
      parts[found->second]["state"] = "done";
      open.erase(found);
    }
  } else if (type == "tool-input-start") {
    const std::string name = text_of(chunk, "toolName");
    Json part = chunk.value("dynamic", false) ? Json{{"type", "dynamic-tool"}, {"toolName", name}}
                                              : Json{{"type", "tool-" + name}};
    part["toolCallId"] = text_of(chunk, "toolCallId");
    part["state"] = "input-streaming";
    part["input"] = nullptr;
    copy_if_present(part, chunk, "title");
    parts.push_back(std::move(part));
  } else if (type == "tool-input-delta") {
    const std::string id = text_of(chunk, "toolCallId");
    if (auto* part = find_tool_part(id)) {
      // The text arrives in pieces and is parsed from its beginning each time. After {"q": the
      // parse fails and `input` keeps its value; once 1} is added, it becomes {"q":1}.
      auto& text = tool_input_text_[id];
      text += text_of(chunk, "inputTextDelta");
      auto parsed = Json::parse(text, nullptr, false);
      if (!parsed.is_discarded()) (*part)["input"] = std::move(parsed);
    }
  } else if (type == "tool-input-available" || type == "tool-input-error") {
    const std::string id = text_of(chunk, "toolCallId");
    auto* part = find_tool_part(id);
    // No part with this call id exists yet, so one is created here. The pointer is taken after
    // push_back, which may move the parts.
    if (part == nullptr) {
      parts.push_back({{"type", "tool-" + text_of(chunk, "toolName")}, {"toolCallId", id}});
      part = &parts.back();
    }
    (*part)["input"] = chunk.value("input", Json());
    if (type == "tool-input-available") {
      (*part)["state"] = "input-available";
    } else {
      (*part)["state"] = "output-error";
      (*part)["errorText"] = text_of(chunk, "errorText");
    }
  } else if (type == "tool-approval-request") {
    if (auto* part = find_tool_part(text_of(chunk, "toolCallId"))) {
      Json approval = {{"id", text_of(chunk, "approvalId")}};
      copy_if_present(approval, chunk, "reason");
      if (chunk.value("isAutomatic", false)) approval["isAutomatic"] = true;
      (*part)["state"] = "approval-requested";
      (*part)["approval"] = std::move(approval);
    }
  } else if (type == "tool-approval-response") {
    // The chunk is matched by approval id, across all steps. A missing `approved` counts as false.
    if (auto* part = find_approval_part(text_of(chunk, "approvalId"))) {
      (*part)["state"] = "approval-responded";
      (*part)["approval"]["approved"] = chunk.value("approved", false);
      copy_if_present((*part)["approval"], chunk, "reason");
    }
  } else if (type == "tool-output-available") {
    if (auto* part = find_tool_part(text_of(chunk, "toolCallId"))) {
      (*part)["state"] = "output-available";
      (*part)["output"] = chunk.value("output", Json());
      // Each output replaces the one before it, and the final one takes the preliminary mark off
      // again.
      if (chunk.value("preliminary", false)) {
        (*part)["preliminary"] = true;
      } else {
        part->erase("preliminary");
      }
    }
  } else if (type == "tool-output-error") {
    if (auto* part = find_tool_part(text_of(chunk, "toolCallId"))) {
      (*part)["state"] = "output-error";
      (*part)["errorText"] = text_of(chunk, "errorText");
    }
  } else if (type == "tool-output-denied") {
    if (auto* part = find_tool_part(text_of(chunk, "toolCallId"))) {
      (*part)["state"] = "output-denied";
    }
  } else if (type == "source-url" || type == "source-document") {
    Json part = {{"type", type}};
    for (const char* name : {"sourceId", "url", "mediaType", "title", "filename"}) {
      copy_if_present(part, chunk, name);
    }
    parts.push_back(std::move(part));
  } else if (type == "file") {
    parts.push_back({{"type", "file"},
                     {"url", text_of(chunk, "url")},
                     {"mediaType", text_of(chunk, "mediaType")}});
  } else if (type.starts_with("data-")) {
    if (chunk.value("transient", false)) return;
    const std::string id = text_of(chunk, "id");
    // With an id, a later chunk of the same type updates its part in place: two data-progress
    // chunks with id "p" and data 1, then 2, leave one part holding 2. Without an id, each chunk
    // adds a part.
    if (!id.empty()) {
      for (auto& part : parts) {
        if (part.value("type", "") == type && part.value("id", "") == id) {
          part["data"] = chunk.value("data", Json());
          return;
        }
      }
    }
    Json part = {{"type", type}};
    if (!id.empty()) part["id"] = id;
    part["data"] = chunk.value("data", Json());
    parts.push_back(std::move(part));
  } else if (type == "start-step") {
    parts.push_back({{"type", "step-start"}});
  } else if (type == "reset-step") {
    // Drops what the current step added but keeps its marker: [step-start, text, step-start, text,
    // tool-a] is cut to the first three parts.
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(current_step_start(parts)),
                parts.end());
    // Stored indexes may now lie past the end of `parts`, so the open maps are emptied too.
    open_text_.clear();
    open_reasoning_.clear();
  } else if (type == "finish" || type == "message-metadata") {
    merge_metadata(message_, chunk, "messageMetadata");
  }
}

}  // namespace orvia::gateway::chat
