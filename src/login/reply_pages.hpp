/*
 * Holds the fixed status lines and HTML bodies that the loopback listener passes to
 * write_html_response, one pair for each kind of answer.
 */
#pragma once

#include <string_view>

namespace orvia::login {

// Status lines carry no line break; write_html_response adds it in front of the headers.
inline constexpr std::string_view kStatusOk = "HTTP/1.1 200 OK";
inline constexpr std::string_view kStatusBadRequest = "HTTP/1.1 400 Bad Request";
inline constexpr std::string_view kStatusNotFound = "HTTP/1.1 404 Not Found";

// Content-Length is computed from the page when it is sent, so the text can change without
// adjusting a number here.
inline constexpr std::string_view kLoginCompletePage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Orvia Studio</title></head><body>"
    "Login complete &mdash; you can close this tab and return to Orvia Studio.</body></html>";
inline constexpr std::string_view kLoginFailedPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Orvia Studio</title></head><body>"
    "Login failed. You can close this tab and return to Orvia Studio.</body></html>";
inline constexpr std::string_view kNotFoundPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Not Found</title></head><body>"
    "Not found.</body></html>";

}  // namespace orvia::login
