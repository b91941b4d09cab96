// Raw bytes as a client sends them on one kept-alive connection, read with the connection's own
// parser set-up and limit checks. The first byte is how many bytes each read returns (0: all at
// once), so heads and chunk sizes split across reads are reached too.
#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/http/read.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "http/request_reader.h"

namespace {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using namespace orvia::gateway::http;

// Small limits, so that inputs of a few hundred bytes reach every one of them.
constexpr ServerLimits kLimits{
    .max_target_bytes = 128, .max_header_bytes = 512, .max_header_count = 8};
constexpr std::size_t kBodyLimit = 256;
constexpr int kMaxRequests = 4;

// A socket's reading side over bytes in memory, `step` bytes per read, then end of file.
class BytesStream {
 public:
  using executor_type = asio::any_io_executor;

  BytesStream(std::string_view bytes, std::size_t step) : rest_(bytes), step_(step) {}

  template <class Buffers>
  std::size_t read_some(const Buffers& buffers, boost::beast::error_code& ec) {
    if (rest_.empty()) {
      ec = asio::error::eof;
      return 0;
    }
    const auto taken = asio::buffer_copy(
        buffers,
        asio::buffer(rest_.data(), step_ == 0 ? rest_.size() : std::min(step_, rest_.size())));
    rest_.remove_prefix(taken);
    ec = {};
    return taken;
  }

  template <class Buffers>
  std::size_t read_some(const Buffers& buffers) {
    boost::beast::error_code ec;
    const auto taken = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return taken;
  }

 private:
  std::string_view rest_;
  std::size_t step_;
};

void require(bool holds) {
  if (!holds) std::abort();
}

bool answers_with(const Refusal& refusal, std::initializer_list<int> statuses) {
  for (const int status : statuses) {
    if (refusal.status == status) return !refusal.message.empty() || status == 0;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  BytesStream stream({reinterpret_cast<const char*>(data) + 1, size - 1}, data[0]);
  boost::beast::flat_buffer buffer;
  for (int i = 0; i < kMaxRequests; ++i) {
    RequestParser parser;
    Request request;
    limit_head(parser, kLimits);
    boost::beast::error_code ec;
    bhttp::read_header(stream, buffer, parser, ec);
    if (auto head = take_head(ec, buffer, parser, kLimits, request); !head) {
      require(answers_with(head.error(), {0, 400, 414, 431}));
      return 0;
    }
    // What reaches a route is within the limits and a plain absolute path.
    require(request.target.size() <= kLimits.max_target_bytes);
    require(request.headers.size() <= kLimits.max_header_count);
    require(request.path.starts_with('/'));
    require(request.path.find('\0') == std::string::npos);

    ec = {};
    if (!parser.is_done()) {
      if (auto limited = limit_body(parser, kBodyLimit); !limited) {
        require(answers_with(limited.error(), {413}));
        return 0;
      }
      bhttp::read(stream, buffer, parser, ec);
    }
    // Refused or not, the parser never holds more body than the limit allows.
    require(parser.get().body().size() <= kBodyLimit);
    const auto declared = parser.content_length();
    if (auto body = take_body(ec, parser, request); !body) {
      require(answers_with(body.error(), {0, 400, 413}));
      return 0;
    }
    require(request.body.size() <= kBodyLimit);
    if (declared && !parser.chunked()) require(request.body.size() == *declared);
    if (!parser.get().keep_alive()) return 0;
  }
  return 0;
}
