// Request bodies as the routes read them: the nesting pre-scan, then the JSON parse.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http/json_depth.h"
#include "http/responses.h"

namespace {

using namespace orvia::gateway::http;

// Arrays and objects a value holds one inside another (0 for a scalar). Recursion is safe here:
// only values the pre-scan let through come this far.
std::size_t nesting(const Json& value) {
  if (!value.is_structured()) return 0;
  std::size_t deepest = 0;
  for (const auto& member : value) deepest = std::max(deepest, nesting(member));
  return deepest + 1;
}

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Request request;
  request.body.assign(reinterpret_cast<const char*>(data), size);
  Response response;
  const auto value = json_body(request, response, false);
  if (!value) {
    require(response.status == 400);
    return 0;
  }
  // The pre-scan counts exactly the nesting the parser built.
  const std::size_t depth = nesting(*value);
  require(depth <= kMaxJsonDepth);
  require(!nests_deeper_than(request.body, depth));
  require(depth == 0 || nests_deeper_than(request.body, depth - 1));
  return 0;
}
