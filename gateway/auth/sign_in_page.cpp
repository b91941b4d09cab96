/*
 * Builds the HTML of the dev sign-in flow as plain strings. Both pages start from the same head
 * and pass the values they are given through html_escape before joining them to markup.
 */
#include "auth/sign_in_page.h"

namespace orvia::gateway::auth {

namespace {

// This opens the body element and leaves it open, so a page built on it has to append the closing
// tags itself.
constexpr std::string_view kHead =
    "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<title>Orvia dev sign-in</title>"
    "<style>body{font-family:system-ui,sans-serif;max-width:28rem;margin:3rem auto}"
    "button{display:block;width:100%;margin:.4rem 0;padding:.6rem;font-size:1rem;"
    "text-align:left}small{color:#666}</style></head><body>\n";

}  // namespace

// Quotes are escaped too, so the result fits inside a quoted attribute as well as in text. The
// input is read once, so the added ampersands stay intact, but escaping a value twice would turn
// "&lt;" into "&amp;lt;".
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string sign_in_page(std::string_view redirect_uri, const std::vector<SignInChoice>& people) {
  std::string page(kHead);
  page += "<h1>Sign in to the local gateway</h1>\n<form method=\"post\" action=\"/auth/login\">\n";
  page +=
      "<input type=\"hidden\" name=\"redirect_uri\" value=\"" + html_escape(redirect_uri) + "\">\n";
  for (const auto& person : people) {
    // A browser submits the name and value of the clicked button only, so the post carries either
    // one person's oid or deny=1, plus the hidden redirect_uri.
    page += "<button type=\"submit\" name=\"oid\" value=\"" + html_escape(person.oid) + "\">" +
            html_escape(person.display_name) + " <small>" + html_escape(person.department) +
            "</small></button>\n";
  }
  page += "<button type=\"submit\" name=\"deny\" value=\"1\">Deny</button>\n</form>\n";
  page += "<p><small>Returns to " + html_escape(redirect_uri) + "</small></p>\n</body></html>\n";
  return page;
}

std::string refusal_page(std::string_view reason) {
  std::string page(kHead);
  page += "<h1>Sign-in refused</h1>\n<p>" + html_escape(reason) + "</p>\n</body></html>\n";
  return page;
}

}  // namespace orvia::gateway::auth
