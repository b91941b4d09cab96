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

// The deepest arrays and objects reach in the text as the parser reads it. Counted from the
// parser's events rather than the value it builds: a repeated key keeps only its last value,
// which may nest less deeply than the one it replaced.
class NestingCounter : public nlohmann::json_sax<Json> {
 public:
  std::size_t deepest = 0;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  std::size_t depth_ = 0;

  bool open() {
    deepest = std::max(deepest, ++depth_);
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
};

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Request request;
  request.body.assign(reinterpret_cast<const char*>(data), size);
  Response response;
  if (!json_body(request, response, false)) {
    require(response.status == 400);
    return 0;
  }
  // What parsed nests within the limit, and the pre-scan counted exactly its nesting.
  NestingCounter counter;
  require(Json::sax_parse(request.body, &counter));
  const std::size_t depth = counter.deepest;
  require(depth <= kMaxJsonDepth);
  require(!nests_deeper_than(request.body, depth));
  require(depth == 0 || nests_deeper_than(request.body, depth - 1));
  return 0;
}
