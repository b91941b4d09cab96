/*
 * Fills an empty catalog with fixed sample apps and the rows that hang on them: members, signals,
 * grants, pins and one promotion. seed_apps writes the apps first through insert_app and then
 * fills each link table through insert_links. The tables are tied together by repeated id
 * literals, so an id changed in kApps has to change in the link tables too. The inserts are plain
 * and look for no earlier rows, so this is meant to run once per database.
 */
#include "apps/app_seed.h"

#include <array>
#include <span>
#include <string_view>

#include "artifacts/artifact_address.h"

namespace orvia::gateway::apps {

namespace {

// Ids of people, used as app owners and as the oid of links. They have to match the people seeded
// before the apps.
constexpr std::string_view kAda = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c01";
constexpr std::string_view kBen = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02";
constexpr std::string_view kChiara = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c03";
constexpr std::string_view kDev = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c04";
constexpr std::string_view kElena = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c05";

// The views point at string literals, which outlive every use. Manifests are written as finished
// JSON text and do not pass through read_manifest, so they have to keep its shape: a tools array
// and a boolean llm.
struct SeedApp {
  std::string_view id, owner, name, description, visibility, tier;
  bool is_template;
  std::string_view version_label, manifest, updated;
  int views;
};

// Platform apps are the hosted sample apps, listed by their catalog names; the gateway holds no
// files for them.
constexpr std::array<SeedApp, 12> kApps = {{
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a01", kAda, "Team Links",
     "Bookmarks of the internal tools your team uses.", "org", "mife", false, "1.5.0", "",
     "2026-11-02T09:00:00.000Z", 0},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a02", kAda, "Team Pulse", "A daily one-to-five check-in.",
     "org", "mife", false, "2.1.0", "", "2026-10-14T09:00:00.000Z", 12},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a03", kAda, "Snippet Shelf",
     "Saved commands and code, ready to copy.", "org", "mife", false, "0.10.0", "",
     "2026-09-20T09:00:00.000Z", 4},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a04", kAda, "Request Desk",
     "Small team requests and whether they are resolved.", "org", "mife", false, "1.3.0", "",
     "2026-08-11T09:00:00.000Z", 30},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a05", kAda, "Launch Checklist",
     "The steps before a launch, ticked off together.", "org", "mife", false, "3.2.0", "",
     "2026-07-01T09:00:00.000Z", 7},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a06", kAda, "Metrics Log", "One number per date, charted.",
     "org", "mife", false, "1.1.0", "", "2026-06-05T09:00:00.000Z", 2},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a11", kBen, "Quarter Close Tracker",
     "Open close tasks from Jira beside the Salesforce bookings.", "private", "artifact", false, "",
     R"({"tools":["jira_search_issues","sf_soqlQuery"],"llm":true})", "2026-12-30T10:00:00.000Z",
     3},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a12", kBen, "Standup Notes",
     "What everyone did yesterday, in one list.", "shared", "artifact", false, "",
     R"({"tools":[],"llm":false})", "2026-12-18T10:00:00.000Z", 9},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a13", kChiara, "Deal Desk Calculator",
     "Discount and margin for a quote, checked against the pricing rules.", "org", "artifact", true,
     "2.1", R"({"tools":["sf_find"],"llm":false})", "2026-12-21T10:00:00.000Z", 57},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a14", kDev, "On-call Handover",
     "The handover note for whoever is on call next.", "org", "artifact", true, "", "",
     "2026-11-28T10:00:00.000Z", 21},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a15", kElena, "Hiring Pipeline",
     "Candidates by stage, with the next interview from the calendar.", "shared", "artifact", false,
     "",
     R"({"tools":["hibob_list_people","slack_search_messages","ms_calendar_list","gitlab_list_commits"],"llm":true})",
     "2026-12-02T10:00:00.000Z", 14},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a16", kAda, "Admin Scratchpad",
     "Ada's private notes on the rollout.", "private", "artifact", false, "",
     R"({"tools":["confluence_search"],"llm":false})", "2026-12-10T10:00:00.000Z", 1},
}};

// One shape serves four tables; the SQL it is paired with in seed_apps decides which column value
// fills.
struct SeedLink {
  std::string_view app, oid, value;  // a member's role, a signal's kind, a grant, a pin's time
};

// Both apps marked shared get members here; the others are private or org and have none.
constexpr std::array<SeedLink, 3> kMembers = {{
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a12", kChiara, "viewer"},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a12", kAda, "editor"},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a15", kBen, "viewer"},
}};

// Covers an app with two uses signals, one with a single not_for_me, and a platform app.
constexpr std::array<SeedLink, 4> kSignals = {{
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a13", kBen, "uses"},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a13", kDev, "uses"},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a14", kBen, "not_for_me"},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a02", kChiara, "uses"},
}};

// The app ending in 7a13 asks for sf_find alone, so its two users here hold all it needs. The one
// ending in 7a15 asks for four tools and the model, and kBen holds one tool plus llm:complete,
// which leaves three tools ungranted.
constexpr std::array<SeedLink, 4> kGrants = {{
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a13", kBen, "sf_find"},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a15", kBen, "slack_search_messages"},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a15", kBen, "llm:complete"},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a13", kDev, "sf_find"},
}};

// Two pins of one person with different times, which gives them a definite order.
constexpr std::array<SeedLink, 2> kPins = {{
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a13", kBen, "2026-12-20T09:00:00.000Z"},
    {"9b2d7c41-3e5a-4f60-8a1b-0c6d2e9f7a04", kBen, "2026-12-21T09:00:00.000Z"},
}};

constexpr std::string_view kSeedTime = "2026-12-01T09:00:00.000Z";

std::string page_for(std::string_view name) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + std::string(name) +
         "</title></head><body><h1>" + std::string(name) + "</h1></body></html>";
}

void insert_app(store::Database& db, const SeedApp& app) {
  // Only artifact apps get a version and a file; for the rest latest_version is 0 and the function
  // returns after the apps row. The 1 bound for artifacts has to equal the version number written
  // in the two later inserts.
  const bool artifact = app.tier == "artifact";
  auto insert = db.prepare(
      "INSERT INTO apps (app_id, owner_oid, name, description, visibility, tier, is_template, "
      "latest_version, version_label, manifest, view_count, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, app.id)
      .bind(2, app.owner)
      .bind(3, app.name)
      .bind(4, app.description)
      .bind(5, app.visibility)
      .bind(6, app.tier)
      .bind(7, app.is_template)
      .bind(8, artifact ? 1 : 0);
  // Empty text in the table stands for no label, so nullopt is bound in its place. The manifest
  // below follows the same rule.
  if (app.version_label.empty()) {
    insert.bind(9, std::nullopt);
  } else {
    insert.bind(9, app.version_label);
  }
  if (app.manifest.empty()) {
    insert.bind(10, std::nullopt);
  } else {
    insert.bind(10, app.manifest);
  }
  insert.bind(11, app.views).bind(12, kSeedTime).bind(13, app.updated).run();
  if (!artifact) return;
  db.prepare(
        "INSERT INTO app_versions (app_id, version, author_oid, created_at, address_key) "
        "VALUES (?, 1, ?, ?, ?)")
      .bind(1, app.id)
      .bind(2, app.owner)
      .bind(3, kSeedTime)
      .bind(4, artifacts::new_address_key())
      .run();
  // Stored as index.html, the name entry_path looks for first.
  db.prepare(
        "INSERT INTO app_files (app_id, version, path, encoding, content) "
        "VALUES (?, 1, 'index.html', 'utf8', ?)")
      .bind(1, app.id)
      .bind(2, page_for(app.name))
      .run();
}

void insert_links(store::Database& db, std::string_view sql, std::span<const SeedLink> links) {
  for (const auto& link : links) {
    // Each statement passed in must take app, oid and value as parameters 1, 2 and 3, and nothing
    // more.
    db.prepare(sql).bind(1, link.app).bind(2, link.oid).bind(3, link.value).run();
  }
}

}  // namespace

void seed_apps(store::Database& db) {
  for (const auto& app : kApps) insert_app(db, app);
  insert_links(db, "INSERT INTO app_members (app_id, oid, role) VALUES (?, ?, ?)", kMembers);
  insert_links(db,
               "INSERT INTO app_signals (app_id, oid, kind, recorded_at) VALUES (?1, ?2, ?3, "
               "'2026-12-20T09:00:00.000Z')",
               kSignals);
  insert_links(db, "INSERT INTO app_grants (app_id, oid, capability) VALUES (?, ?, ?)", kGrants);
  insert_links(db, "INSERT INTO app_pins (app_id, oid, pinned_at) VALUES (?, ?, ?)", kPins);
  // kApps[8] is Deal Desk Calculator, counting from 0 past six platform apps and two artifact
  // apps. An entry added or removed before it would promote another app. The far-off end keeps the
  // promotion from running out.
  db.prepare(
        "INSERT INTO app_promotions (app_id, promoted_by_name, promoted_at, expires_at) "
        "VALUES (?, 'Ada Lindqvist', '2026-12-15T09:00:00.000Z', '2099-12-31T00:00:00.000Z')")
      .bind(1, kApps[8].id)
      .run();
}

}  // namespace orvia::gateway::apps
