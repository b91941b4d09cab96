#include "clock.h"
#include "feature_routes.h"

namespace orvia::gateway::routes {

namespace {

using http::Access;
using http::Call;
using http::Json;

constexpr std::int64_t kMaxAdvanceSeconds = 400LL * 24 * 3600;

void read_clock(Call& call) {
  http::send_json(call.res, 200,
                  Json{{"now", iso8601(call.ctx.config.clock())},
                       {"offsetSeconds", call.ctx.clock_control.offset().count()}});
}

// Moves the gateway's clock forward; the scheduler then starts whatever became due.
void advance_clock(Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto by = body->value("advanceSeconds", Json());
  if (!by.is_number_integer() || by.get<std::int64_t>() < 1 ||
      by.get<std::int64_t>() > kMaxAdvanceSeconds) {
    return http::send_error(
        call.res, 400,
        "advanceSeconds must be a whole number from 1 to " + std::to_string(kMaxAdvanceSeconds));
  }
  call.ctx.clock_control.advance(std::chrono::seconds(by.get<std::int64_t>()));
  read_clock(call);
}

}  // namespace

void add_clock_control_routes(http::Router& router) {
  router.add("GET", "/__test/clock", Access::anyone, read_clock);
  router.add("POST", "/__test/clock", Access::anyone, advance_clock);
}

}  // namespace orvia::gateway::routes
