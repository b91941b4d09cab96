#include "connections/connect_page.h"

#include "auth/sign_in_page.h"

namespace orvia::gateway::connections {

namespace {

using auth::html_escape;

std::string head(std::string_view title) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
         html_escape(title) +
         "</title><style>body{font-family:system-ui,sans-serif;max-width:28rem;margin:3rem auto}"
         "button{margin:.4rem .4rem 0 0;padding:.5rem 1rem;font-size:1rem}</style></head><body>\n";
}

std::string hidden(std::string_view name, std::string_view value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + html_escape(value) +
         "\">\n";
}

}  // namespace

std::string connect_page(const ConnectRequest& request) {
  std::string page = head("Connect " + request.label);
  page += "<h1>Connect " + html_escape(request.label) + "</h1>\n<p>Orvia Studio asks to reach " +
          html_escape(request.label) + " as " + html_escape(request.person) + ".</p>\n";
  page += "<form method=\"post\" action=\"/connect/" + html_escape(request.provider) + "\">\n";
  page += hidden("ticket", request.ticket);
  if (!request.return_to.empty()) page += hidden("return_to", request.return_to);
  page +=
      "<button type=\"submit\" name=\"decision\" value=\"allow\">Allow</button>"
      "<button type=\"submit\" name=\"decision\" value=\"deny\">Deny</button>\n</form>\n"
      "</body></html>\n";
  return page;
}

std::string return_page(std::string_view address) {
  const auto escaped = html_escape(address);
  std::string page = head("Back to Orvia Studio");
  page.insert(page.find("<title>"),
              "<meta http-equiv=\"refresh\" content=\"0; url=" + escaped + "\">");
  return page + "<p><a href=\"" + escaped + "\">Return to Orvia Studio</a></p>\n</body></html>\n";
}

std::string connect_result_page(std::string_view title, std::string_view text) {
  return head(title) + "<h1>" + html_escape(title) + "</h1>\n<p>" + html_escape(text) +
         "</p>\n</body></html>\n";
}

}  // namespace orvia::gateway::connections
