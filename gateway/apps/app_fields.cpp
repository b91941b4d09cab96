/*
 * Turns the JSON body of a create request into a checked app_store::NewApp. Each reader returns
 * either the cleaned value or a sentence saying what is wrong, and read_new_app runs them in turn,
 * stopping at the first error. The manifest is rebuilt key by key rather than copied, so a key
 * that read_manifest does not know never reaches the stored text.
 */
#include "apps/app_fields.h"

#include <algorithm>

#include "apps/app_files.h"
#include "apps/names.h"

namespace orvia::gateway::routes {

using http::Json;

namespace {

constexpr std::string_view kBlank = " \t\r\n";

}  // namespace

std::size_t text_length(std::string_view text) {
  // A UTF-8 continuation byte has the top bits 10, so masking with 0xC0 gives 0x80. For "é", bytes
  // C3 A9, C3 counts and A9 does not, which makes one character. Malformed text is counted the
  // same way, not refused.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::expected<std::optional<std::string>, std::string> optional_text(const Json& body,
                                                                     const char* name,
                                                                     std::size_t max) {
  const auto found = body.find(name);
  // A missing field is accepted, but one sent as null is not a string and gets the error below.
  if (found == body.end()) return std::nullopt;
  if (!found->is_string()) return std::unexpected(std::string(name) + " must be a string");
  if (text_length(found->get<std::string>()) > max) {
    return std::unexpected(std::string(name) + " is longer than " + std::to_string(max) +
                           " characters");
  }
  return found->get<std::string>();
}

std::expected<std::string, std::string> app_name(const Json& value) {
  if (!value.is_string()) return std::unexpected("name is required");
  const auto& text = value.get_ref<const std::string&>();
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return std::unexpected("name is required");
  // A non-blank character exists by now, so find_last_not_of cannot return npos. For "  Ab c  "
  // first is 2 and the last is 5, so 4 characters are kept: "Ab c". The length limit applies after
  // trimming.
  std::string trimmed = text.substr(first, text.find_last_not_of(kBlank) - first + 1);
  if (text_length(trimmed) > kMaxAppNameLength) {
    return std::unexpected("name is longer than " + std::to_string(kMaxAppNameLength) +
                           " characters");
  }
  return trimmed;
}

std::expected<std::optional<std::string>, std::string> read_manifest(const Json& body) {
  const auto found = body.find("manifest");
  if (found == body.end() || found->is_null()) return std::nullopt;
  if (!found->is_object()) return std::unexpected("manifest must be an object");
  // Defaults for whatever the body leaves out: an empty manifest object is stored with no tools
  // and llm false.
  Json manifest = {{"tools", Json::array()}, {"llm", false}};
  if (const auto tools = found->find("tools"); tools != found->end()) {
    if (!tools->is_array()) return std::unexpected("manifest.tools must be an array");
    for (const auto& tool : *tools) {
      if (!tool.is_string() || !is_action_name(tool.get<std::string>())) {
        return std::unexpected("manifest.tools must hold tool names");
      }
      manifest["tools"].push_back(tool);
    }
  }
  if (const auto llm = found->find("llm"); llm != found->end()) {
    if (!llm->is_boolean()) return std::unexpected("manifest.llm must be a boolean");
    manifest["llm"] = *llm;
  }
  if (const auto data = found->find("data"); data != found->end()) {
    const auto admins = data->find("admins");
    if (!data->is_object() || (admins != data->end() && *admins != "editors")) {
      return std::unexpected("manifest.data.admins may only be \"editors\"");
    }
    // An object without admins is kept as an empty object, and other keys inside data are dropped.
    manifest["data"] = admins == data->end() ? Json::object() : Json{{"admins", "editors"}};
  }
  return manifest.dump();
}

std::expected<app_store::NewApp, std::string> read_new_app(const Json& body,
                                                           const std::string& owner_oid) {
  auto name = app_name(body.value("name", Json()));
  if (!name) return std::unexpected(name.error());
  const auto description = optional_text(body, "description", kMaxAppTextLength);
  if (!description) return std::unexpected(description.error());
  auto manifest = read_manifest(body);
  if (!manifest) return std::unexpected(manifest.error());
  auto files = read_app_files(body.value("files", Json()));
  if (!files) return std::unexpected(files.error());
  // A missing description becomes empty text, while a missing manifest stays absent.
  return app_store::NewApp{
      .owner_oid = owner_oid,
      .name = std::move(*name),
      .description = description->value_or(""),
      .manifest = std::move(*manifest),
      .files = std::move(*files),
  };
}

}  // namespace orvia::gateway::routes
