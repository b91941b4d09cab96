// SKILL.md files as any user or chat draft sends them to the skills routes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "skills/skill_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto file = orvia::gateway::skills::read_skill_file(text);
  // Reading only ever takes text away (quotes, indentation, white space), and the body is trimmed.
  if (file.name.size() > size || file.description.size() > size || file.body.size() > size) {
    std::abort();
  }
  constexpr std::string_view kWhite = " \t\n\r\f\v";
  if (!file.body.empty() && (kWhite.find(file.body.front()) != std::string_view::npos ||
                             kWhite.find(file.body.back()) != std::string_view::npos)) {
    std::abort();
  }
  return 0;
}
