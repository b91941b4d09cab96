/*
 * Decodes request targets, form bodies and single escaped strings with Boost.URL. Parsing gives
 * views into the caller's text, and the results are copied into owned strings before returning, so
 * the text need not outlive the call.
 */
#include "http/request_target.h"

#include <boost/url/decode_view.hpp>
#include <boost/url/params_view.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/parse_query.hpp>
#include <boost/url/pct_string_view.hpp>

namespace orvia::gateway::http {

namespace urls = boost::urls;

namespace {

Params decoded(const urls::params_view& params) {
  Params out;
  // A parameter without "=" gets an empty value, and repeated keys are all kept.
  for (const auto& param : params) out.emplace(param.key, param.value);
  return out;
}

urls::encoding_opts form_decoding() {
  urls::encoding_opts opts;
  opts.space_as_plus = true;
  return opts;
}

}  // namespace

std::expected<RequestTarget, std::string> parse_target(std::string_view target) {
  const auto url = urls::parse_origin_form(target);
  if (!url) return std::unexpected("malformed request target");
  // The "+" rule is passed to the parameters only: "/a+b?q=c+d" gives the path "/a+b" and q as "c
  // d".
  return RequestTarget{url->path(), decoded(url->params(form_decoding()))};
}

std::string percent_decoded(std::string_view text) {
  const auto escaped = urls::make_pct_string_view(text);
  if (!escaped) return std::string(text);
  return escaped->decode();
}

std::expected<Params, std::string> parse_form(std::string_view body) {
  const auto query = urls::parse_query(body);
  if (!query) return std::unexpected("malformed form body");
  return decoded(urls::params_view(*query, form_decoding()));
}

}  // namespace orvia::gateway::http
