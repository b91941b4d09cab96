#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvia::gateway::auth {

struct SignInChoice {
  std::string oid;
  std::string display_name;
  std::string department;
};

std::string html_escape(std::string_view text);

// The dev sign-in page: one button per person and a "Deny" button, all posting back to
// /auth/login with the redirect URI.
std::string sign_in_page(std::string_view redirect_uri, const std::vector<SignInChoice>& people);

// The page shown when a sign-in cannot continue, with the reason.
std::string refusal_page(std::string_view reason);

}  // namespace orvia::gateway::auth
