/*
 * Looks up and edits the headers, parameters and body that requests and responses carry. Both maps
 * may repeat a name, so the setters here that must leave one value erase the name before adding
 * it. A response carries either a fixed body or a stream, and the setter called last decides
 * which.
 */
#include "http/message.h"

#include <algorithm>
#include <cctype>

namespace orvia::gateway::http {

namespace {

// The cast matters: std::tolower is undefined for a negative value, which a plain char holding a
// byte above 127 can be.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

template <typename Map>
std::string first_value(const Map& map, std::string_view name) {
  const auto found = map.find(name);
  return found == map.end() ? std::string() : found->second;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

bool Request::has_header(std::string_view name) const { return headers.contains(name); }

std::string Request::get_header_value(std::string_view name) const {
  return first_value(headers, name);
}

bool Request::has_param(const std::string& name) const { return params.contains(name); }

std::string Request::get_param_value(const std::string& name) const {
  return first_value(params, name);
}

void Response::set_header(std::string name, std::string value) {
  headers.emplace(std::move(name), std::move(value));
}

bool Response::has_header(std::string_view name) const { return headers.contains(name); }

std::string Response::get_header_value(std::string_view name) const {
  return first_value(headers, name);
}

void Response::set_content(std::string content, std::string_view content_type) {
  // Headers is a multimap, so emplace alone would add a second Content-Type. The erase removes
  // every spelling, "content-type" included.
  headers.erase("Content-Type");
  headers.emplace("Content-Type", std::string(content_type));
  body = std::move(content);
  stream.reset();
}

void Response::set_redirect(std::string location, int redirect_status) {
  headers.erase("Location");
  headers.emplace("Location", std::move(location));
  status = redirect_status;
}

void Response::set_stream(std::shared_ptr<BodyStream> body_stream, std::string_view content_type) {
  headers.erase("Content-Type");
  headers.emplace("Content-Type", std::string(content_type));
  // Mirrors set_content, which drops the stream: whichever body was set earlier is discarded.
  body.clear();
  stream = std::move(body_stream);
}

}  // namespace orvia::gateway::http
