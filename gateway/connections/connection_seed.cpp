#include "connections/connection_seed.h"

#include <array>
#include <string_view>

namespace orvia::gateway::connections {

namespace {

struct SeedConnection {
  std::string_view name, label, status, status_text, description, section;
  bool can_disconnect;
  std::string_view connect_verb = {};
  std::string_view prerequisite = {};
  bool coming_soon = false;
  bool has_sign_in = false;  // the gateway's connect page can sign this provider in
};

constexpr std::array<SeedConnection, 11> kConnections = {{
    {"slack",
     "Slack",
     "ok",
     "Connected",
     "Read and post messages in your channels.",
     "user",
     true,
     {},
     {},
     false,
     true},
    {"gitlab",
     "GitLab",
     "not_connected",
     "Not connected",
     "Use a personal access token to reach your projects.",
     "user",
     true,
     {},
     "Create a token with the read_api scope in GitLab first."},
    {"jira",
     "Jira",
     "needs_reconnect",
     "Sign-in expired",
     "Search and update your issues.",
     "user",
     true,
     {},
     {},
     false,
     true},
    {"gong",
     "Gong",
     "refreshable",
     "Access refreshes on next use",
     "Find and summarise calls.",
     "user",
     true,
     {},
     {},
     false,
     true},
    {"launchdarkly",
     "LaunchDarkly",
     "not_connected",
     "Not installed",
     "Read and toggle feature flags.",
     "user",
     true,
     "Install",
     {},
     false,
     true},
    {"kapa", "Kapa", "unconfigured", "Not set up for your organisation",
     "Answers from the product documentation.", "user", false},
    {"rovo",
     "Rovo",
     "not_connected",
     "Coming soon",
     "Search across Atlassian products.",
     "user",
     false,
     {},
     {},
     true},
    // The people directory (owner names, people search) is reached through this connection.
    {"microsoft", "Microsoft 365", "ok", "Connected",
     "Mail, calendar, files and the people directory.", "user", true},
    {"confluence", "Confluence", "ok", "Connected", "Read the company wiki.", "always-on", false},
    {"datadog", "Datadog", "degraded", "Slow responses", "Query dashboards and monitors.",
     "always-on", false},
    {"zoom-cx", "Zoom CC + QM", "not_connected", "Not enabled for the company",
     "Contact-centre recordings and quality scores.", "role-gated", false},
}};

std::optional<std::string> optional(std::string_view text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

void seed_connections(store::Database& db, const std::string& oid) {
  int position = 0;
  for (const auto& c : kConnections) {
    db.prepare(
          "INSERT OR REPLACE INTO connections (oid, name, label, status, status_text, "
          "description, section, can_disconnect, position, connect_verb, prerequisite, "
          "coming_soon, has_sign_in) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, oid)
        .bind(2, c.name)
        .bind(3, c.label)
        .bind(4, c.status)
        .bind(5, c.status_text)
        .bind(6, c.description)
        .bind(7, c.section)
        .bind(8, c.can_disconnect)
        .bind(9, position++)
        .bind(10, optional(c.connect_verb))
        .bind(11, optional(c.prerequisite))
        .bind(12, c.coming_soon)
        .bind(13, c.has_sign_in)
        .run();
  }
}

}  // namespace orvia::gateway::connections
