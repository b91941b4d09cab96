/*
 * Answers model completion requests locally, without calling a provider. A request is first
 * validated into a Completion; its prompt then becomes either a short text reply or, when a JSON
 * schema is given, a value built to fit that schema. Token usage is the count of
 * whitespace-separated words. The only state kept between requests is the availability flag in the
 * context, which the test control route sets and the completion route checks first.
 */
#include <algorithm>
#include <array>
#include <expected>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

// The completion route is served by a scripted local model: every answer follows from the
// request alone, so an app's model feature can be shown and tested without a provider.
constexpr std::array<std::string_view, 3> kAllowedModels = {"orvia-auto", "orvia-fast",
                                                            "orvia-deep"};
constexpr std::string_view kDefaultModel = "orvia-auto";
constexpr std::int64_t kMaxTokensLimit = 100000;
constexpr std::size_t kTopicLength = 80;
constexpr std::size_t kReplyPromptLength = 200;
constexpr int kMaxSchemaDepth = 8;
constexpr std::int64_t kDefaultArrayItems = 3;
constexpr std::int64_t kMaxArrayItems = 100;
constexpr int kMaxSchemaValues = 2000;

// A request that has passed validation. Without max_tokens a text reply is not shortened, and
// without a schema the answer is text.
struct Completion {
  std::string model;
  std::string system;
  Json messages;
  std::optional<std::int64_t> max_tokens;
  std::optional<Json> schema;
};

// Reading word by word drops whitespace at both ends and joins the rest with single spaces, so "
// a \n b " becomes "a b" and blank text becomes empty.
std::string collapse_spaces(std::string_view text) {
  std::istringstream words{std::string(text)};
  std::string word, out;
  while (words >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::size_t word_count(std::string_view text) {
  std::istringstream words{std::string(text)};
  return static_cast<std::size_t>(std::distance(std::istream_iterator<std::string>(words),
                                                std::istream_iterator<std::string>()));
}

// The length is in bytes. Cutting "aé" (3 bytes) at 2 would fall inside the é, so the length backs
// up to 1 and the result is "a".
std::string cut(std::string text, std::size_t length) {
  if (text.size() <= length) return text;
  // Never split a UTF-8 sequence: back up to the start of a character.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return text.substr(0, length);
}

// Stops at the first fault and returns its message. Absent optional fields keep the defaults set
// here, and fields not looked up are ignored.
std::expected<Completion, std::string> read_request(const Json& body) {
  Completion request{std::string(kDefaultModel), "", Json::array(), std::nullopt, std::nullopt};
  if (const auto model = body.find("model"); model != body.end()) {
    if (!model->is_string()) return std::unexpected("model must be a string");
    request.model = model->get<std::string>();
    if (std::ranges::find(kAllowedModels, request.model) == kAllowedModels.end()) {
      return std::unexpected("model \"" + request.model +
                             "\" is not on this gateway's allow-list (orvia-auto, orvia-fast, "
                             "orvia-deep)");
    }
  }
  if (const auto system = body.find("system"); system != body.end()) {
    if (!system->is_string()) return std::unexpected("system must be a string");
    request.system = system->get<std::string>();
  }
  const auto messages = body.find("messages");
  // The object test must come first, since value() throws on other JSON types. Passing this check
  // is what lets later code read role and content as text without testing again.
  const auto valid_message = [](const Json& message) {
    if (!message.is_object()) return false;
    const auto role = message.value("role", Json());
    return (role == "user" || role == "assistant") && message.contains("content") &&
           message["content"].is_string();
  };
  if (messages == body.end() || !messages->is_array() || messages->empty() ||
      !std::ranges::all_of(*messages, valid_message)) {
    return std::unexpected(
        "messages must be a non-empty array of {role: \"user\" or \"assistant\", content: text}");
  }
  request.messages = *messages;
  if (const auto max = body.find("maxTokens"); max != body.end()) {
    // The integer test comes before the range, because get would truncate 1.5 to 1 and let it
    // through.
    if (!max->is_number_integer() || max->get<std::int64_t>() < 1 ||
        max->get<std::int64_t>() > kMaxTokensLimit) {
      return std::unexpected("maxTokens must be a whole number from 1 to 100000");
    }
    request.max_tokens = max->get<std::int64_t>();
  }
  if (const auto schema = body.find("jsonSchema"); schema != body.end()) {
    if (!schema->is_object()) return std::unexpected("jsonSchema must be an object");
    request.schema = *schema;
  }
  return request;
}

// The text the answer is about: the last user message (else the last message).
std::string prompt_of(const Json& messages) {
  // Searches from the newest message back. read_request refuses an empty array, so back() below
  // has an element to return.
  for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
    if ((*message)["role"] == "user") return (*message)["content"].get<std::string>();
  }
  return messages.back()["content"].get<std::string>();
}

// Its last non-blank line, in one line: what generated strings repeat.
std::string topic_of(const std::string& prompt) {
  std::istringstream lines(prompt);
  std::string line, last;
  // Each non-blank line replaces the one before, so "Make a list.\n  Launch the   beta " gives
  // "Launch the beta". A blank prompt gives an empty topic.
  while (std::getline(lines, line)) {
    if (auto collapsed = collapse_spaces(line); !collapsed.empty()) last = std::move(collapsed);
  }
  return cut(last, kTopicLength);
}

// An explicit type wins, and in a list the first entry other than "null" does, so ["null",
// "object"] is an object. Otherwise the type is inferred from properties or items, with string as
// the last resort.
std::string schema_type(const Json& schema) {
  const auto type = schema.value("type", Json());
  if (type.is_string()) return type.get<std::string>();
  if (type.is_array()) {
    for (const auto& each : type) {
      if (each.is_string() && each != "null") return each.get<std::string>();
    }
  }
  if (schema.contains("properties")) return "object";
  if (schema.contains("items")) return "array";
  return "string";
}

// A missing or non-integer value, such as "5" or 2.5, counts as absent and gives the fallback.
std::int64_t schema_integer(const Json& schema, const char* name, std::int64_t fallback) {
  const auto value = schema.value(name, Json());
  return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

// Builds a value that fits a schema from the topic: objects get every listed property, arrays
// three items (within minItems/maxItems), strings the topic (numbered inside arrays). A schema
// can ask for far more than any app needs (minItems in the millions, deep nesting), so the
// depth and the number of values built are bounded; past the depth values are null, and
// arrays end early once the number is reached.
class SchemaFiller {
 public:
  explicit SchemaFiller(std::string topic) : topic_(std::move(topic)) {}

  // The index is the position within the enclosing array. It is not passed on to object
  // properties, so a string inside an object in an array carries no number.
  Json fill(const Json& schema, int depth = 0, std::optional<std::int64_t> index = std::nullopt) {
    if (budget_ == 0) return nullptr;
    // One budget is shared by the whole recursion and is spent before the other checks, so values
    // that end up null count too.
    --budget_;
    // The outermost value has depth 0, so values are built down to depth 8 and are null from depth
    // 9.
    if (!schema.is_object() || depth > kMaxSchemaDepth) return nullptr;
    if (schema.contains("const")) return schema["const"];
    if (const auto choices = schema.value("enum", Json()); choices.is_array() && !choices.empty()) {
      return choices.front();
    }
    const auto type = schema_type(schema);
    if (type == "object") {
      Json object = Json::object();
      const Json properties = schema.value("properties", Json::object());
      for (const auto& [name, property] : properties.items()) {
        // Once the budget is spent the remaining properties are still listed, with null as their
        // value.
        object[name] = fill(property, depth + 1);
      }
      return object;
    }
    if (type == "array") {
      const auto at_least = std::max<std::int64_t>(0, schema_integer(schema, "minItems", 0));
      // Raising the maximum to at least the minimum keeps the bounds in order, which std::clamp
      // requires, even for a schema whose maxItems is below its minItems.
      const auto at_most =
          std::max(at_least, schema_integer(schema, "maxItems", kDefaultArrayItems));
      // Starts from 3 and moves only as far as the bounds force it: maxItems 2 gives 2, minItems 4
      // gives 4, maxItems 10 still gives 3. A minItems of 1000000 is cut to 100.
      const auto count =
          std::min(std::clamp(kDefaultArrayItems, at_least, at_most), kMaxArrayItems);
      const Json items = schema.value("items", Json{{"type", "string"}});
      Json array = Json::array();
      for (std::int64_t i = 0; i < count && budget_ > 0; ++i) {
        array.push_back(fill(items, depth + 1, i));
      }
      return array;
    }
    if (type == "integer" || type == "number") {
      // For the topic "Launch the beta" a lone number is 3, and the items of a four-item array are
      // 3, 4, 5 and 6.
      return static_cast<std::int64_t>(word_count(topic_)) + index.value_or(0);
    }
    if (type == "boolean") return true;
    if (type == "null") return nullptr;
    std::string text = index ? topic_ + " " + std::to_string(*index + 1) : topic_;
    // -1 stands for no limit, so a maxLength of 0 really gives an empty string. The cut comes
    // after the item number is added and may remove it.
    const auto max_length = schema_integer(schema, "maxLength", -1);
    return max_length >= 0 ? cut(std::move(text), static_cast<std::size_t>(max_length)) : text;
  }

 private:
  std::string topic_;
  int budget_ = kMaxSchemaValues;
};

std::string text_reply(const Completion& request, const std::string& prompt) {
  std::string reply = "Local model reply (" + request.model +
                      "): " + cut(collapse_spaces(prompt), kReplyPromptLength);
  if (!request.max_tokens) return reply;
  // One word is one token here.
  std::istringstream words(reply);
  std::string word, kept;
  // The fixed opening counts towards the limit as well, so a limit of 3 leaves just "Local model
  // reply".
  for (std::int64_t n = 0; n < *request.max_tokens && words >> word; ++n) {
    kept += (kept.empty() ? "" : " ") + word;
  }
  return kept;
}

void complete(Call& call) {
  // Checked before the body is read, so even a malformed request gets 503 while the model is off.
  if (!call.ctx.llm_available) return http::send_error(call.res, 503, "llm unavailable");
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  auto request = read_request(*body);
  if (!request) return http::send_error(call.res, 400, request.error());

  const std::string prompt = prompt_of(request->messages);
  // Input usage covers the system text and the whole conversation, not just the prompt that the
  // answer is built from.
  std::size_t input_tokens = word_count(request->system);
  for (const auto& message : request->messages) {
    input_tokens += word_count(message["content"].get<std::string>());
  }
  // With a schema the content is the JSON value itself, not a string holding JSON, and max_tokens
  // is not applied to it.
  Json content = request->schema ? SchemaFiller(topic_of(prompt)).fill(*request->schema)
                                 : Json(text_reply(*request, prompt));
  // Must be counted before content is moved into the response below.
  const std::size_t output_tokens =
      word_count(content.is_string() ? content.get<std::string>() : content.dump());
  http::send_json(
      call.res, 200,
      Json{{"content", std::move(content)},
           {"model", request->model},
           {"usage", {{"inputTokens", input_tokens}, {"outputTokens", output_tokens}}}});
}

// Test control: {available: false} makes the completion route answer 503 until it is turned back.
void set_availability(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto available = body->find("available");
  // Anything but a real boolean is refused before the flag is touched, so "no" leaves the current
  // setting as it was.
  if (available == body->end() || !available->is_boolean()) {
    return http::send_error(call.res, 400, "available must be true or false");
  }
  call.ctx.llm_available = available->get<bool>();
  http::send_json(call.res, 200, Json{{"available", available->get<bool>()}});
}

}  // namespace

void add_llm_routes(http::Router& router) {
  router.add("POST", "/api/llm/messages", Access::signed_in, complete);
}

// Separate from add_llm_routes so that a router can have the completion route without this
// control, which needs no sign-in.
void add_llm_control_routes(http::Router& router) {
  router.add("PUT", "/__test/llm", Access::anyone, set_availability);
}

}  // namespace orvia::gateway::routes
