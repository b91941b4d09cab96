#include "control/app_control_routes.h"

#include <expected>

#include "apps/app_store.h"
#include "apps/broken_report_store.h"
#include "http/responses.h"

namespace orvia::gateway::control {

namespace {

using http::Json;
using routes::broken_report_store::BrokenReport;

std::expected<std::optional<std::string>, std::string> text_field(const Json& body,
                                                                  const char* name) {
  const auto found = body.find(name);
  if (found == body.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) return std::unexpected(std::string(name) + " must be a string");
  return found->get<std::string>();
}

std::expected<BrokenReport, std::string> read_report(const Json& body) {
  BrokenReport report;
  for (auto [name, field] : {std::pair{"since", &report.since}, std::pair{"file", &report.file},
                             std::pair{"message", &report.message}}) {
    auto text = text_field(body, name);
    if (!text) return std::unexpected(text.error());
    *field = std::move(*text);
  }
  if (const auto line = body.find("line"); line != body.end() && !line->is_null()) {
    if (!line->is_number_integer() || line->get<std::int64_t>() < 1) {
      return std::unexpected("line must be a whole number from 1");
    }
    report.line = line->get<std::int64_t>();
  }
  return report;
}

void set_broken(http::Call& call) {
  auto body = http::json_body(call.req, call.res);
  if (!body) return;
  const auto report = read_report(*body);
  if (!report) return http::send_error(call.res, 400, report.error());
  auto guard = call.ctx.db.lock();
  if (!routes::app_store::exists(call.ctx.db, call.params[0])) {
    return http::send_error(call.res, 404, "no such app");
  }
  routes::broken_report_store::set(call.ctx.db, call.params[0], *report);
  http::send_json(call.res, 200, Json{{"ok", true}});
}

void clear_broken(http::Call& call) {
  auto guard = call.ctx.db.lock();
  routes::broken_report_store::clear(call.ctx.db, call.params[0]);
  http::send_json(call.res, 200, Json{{"ok", true}});
}

}  // namespace

void add_app_control_routes(http::Router& router) {
  router.add("POST", "/__test/apps/([^/]+)/broken", http::Access::anyone, set_broken);
  router.add("DELETE", "/__test/apps/([^/]+)/broken", http::Access::anyone, clear_broken);
}

}  // namespace orvia::gateway::control
