/*
 * Fills a database with a fixed set of demo people, their engagement figures and announcements,
 * then lets the agents, apps, skills and bubbles modules add their own samples. There are two ways
 * in: one seeds only when there are no people yet, the other clears tables first, and both do all
 * their work under the lock in a single transaction. Apart from that, sample_chat_messages builds
 * a chat thread of any length as JSON without touching the database.
 */
#include "store/seed.h"

#include <array>
#include <string>
#include <string_view>

#include "agents/agent_seed.h"
#include "apps/app_seed.h"
#include "bubbles/bubble_seed.h"
#include "connections/connection_seed.h"
#include "skills/skill_seed.h"

namespace orvia::gateway::store {

namespace {

// Filled by position, and the text fields share one type, so two swapped values would compile
// unnoticed. The views point at string literals, which live as long as the program.
struct SeedPerson {
  std::string_view oid, display_name, given_name, email, department, job_title, color;
  bool active, admin;
};

constexpr std::string_view kOrg = "Brinwell";

// Order matters: the first person becomes the author of the announcements, and position sets the
// rank, so inactive people belong at the end.
constexpr std::array<SeedPerson, 6> kPeople = {{
    {"3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c01", "Ada Lindqvist", "Ada",
     "ada.lindqvist@brinwell.example", "Engineering", "Platform Engineer", "#3b82f6", true, true},
    {"3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c02", "Ben Okafor", "Ben", "ben.okafor@brinwell.example",
     "Engineering", "Software Engineer", "#10b981", true, false},
    {"3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c03", "Chiara Rossi", "Chiara",
     "chiara.rossi@brinwell.example", "Finance", "Financial Analyst", "#f59e0b", true, false},
    {"3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c04", "Dev Patel", "Dev", "dev.patel@brinwell.example",
     "Sales", "Account Executive", "#ef4444", true, false},
    {"3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c05", "Elena Petrova", "Elena",
     "elena.petrova@brinwell.example", "People", "People Partner", "#8b5cf6", true, false},
    {"3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c06", "Frank Moreau", "Frank",
     "frank.moreau@brinwell.example", "Sales", "Sales Director", "#64748b", false, false},
}};

struct SeedAnnouncement {
  std::string_view id, title, body, category, link, status, created, published;
  bool pinned;
};

constexpr std::array<SeedAnnouncement, 4> kAnnouncements = {{
    {"6a1e9c4d-0b7f-4e2a-8c35-91d2f0a7b101", "Welcome to Orvia Studio",
     "Chat, agents and apps now live in one place.", "product", "https://brinwell.example/studio",
     "published", "2026-01-05T09:00:00.000Z", "2026-01-05T09:00:00.000Z", true},
    {"6a1e9c4d-0b7f-4e2a-8c35-91d2f0a7b102", "Jira connector refreshed",
     "Reconnect Jira once to pick up the new permissions.", "connectors", "", "published",
     "2026-01-12T14:30:00.000Z", "2026-01-12T14:30:00.000Z", false},
    {"6a1e9c4d-0b7f-4e2a-8c35-91d2f0a7b103", "Agent schedules", "Agents can now run on a schedule.",
     "product", "", "published", "2026-01-20T08:00:00.000Z", "2026-01-20T08:00:00.000Z", false},
    {"6a1e9c4d-0b7f-4e2a-8c35-91d2f0a7b104", "Quarterly review draft", "Not yet published.",
     "company", "", "draft", "2026-01-22T10:00:00.000Z", "", false},
}};

// Needs an empty people table, since a repeated oid breaks the primary key.
void insert_people(Database& db) {
  for (const auto& p : kPeople) {
    db.prepare(
          "INSERT INTO people (oid, display_name, given_name, email, department, job_title, org, "
          "active, studio_admin, photo_color) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, p.oid)
        .bind(2, p.display_name)
        .bind(3, p.given_name)
        .bind(4, p.email)
        .bind(5, p.department)
        .bind(6, p.job_title)
        .bind(7, kOrg)
        .bind(8, p.active)
        .bind(9, p.admin)
        .bind(10, p.color)
        .run();
    // Comes after the person's own row, because connections rows refer to people(oid).
    connections::seed_connections(db, std::string(p.oid));
  }
  // Ranked people get a rank; the last one is suppressed, as for a small cohort.
  std::int64_t rank = 1;
  // The rank also advances for a suppressed person, so one placed earlier in the list would leave
  // a gap in the ranking.
  for (const auto& p : kPeople) {
    const bool suppressed = !p.active;
    auto insert = db.prepare(
        "INSERT INTO engagement (oid, ranking_suppressed, rank, percentile, current_streak_days, "
        "longest_streak_days, active_days_this_month, distinct_connectors, trophy_month, "
        "trophy_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, p.oid).bind(2, suppressed);
    if (suppressed) {
      insert.bind(3, std::nullopt).bind(4, std::nullopt);
    } else {
      // Percentiles fall by 20 per rank: 100, 80, 60, 40 and 20 for the five ranked people. A
      // seventh rank would give -20, so a longer list needs another formula.
      insert.bind(3, rank).bind(4, 100 - (rank - 1) * 20);
    }
    // Rank 1 gets a current streak of 5, a longest of 11, 9 active days and 2 connectors; rank 6
    // gets 0, 6, 4 and 3. The longest streak stays 6 above the current one.
    insert.bind(5, 6 - rank)
        .bind(6, 12 - rank)
        .bind(7, 10 - rank)
        .bind(8, static_cast<std::int64_t>(rank % 4 + 1));
    if (rank == 1) {
      insert.bind(9, "2026-01").bind(10, "Streak of the month");
    } else {
      insert.bind(9, std::nullopt).bind(10, std::nullopt);
    }
    insert.run();
    ++rank;
  }
}

void insert_announcements(Database& db) {
  for (const auto& a : kAnnouncements) {
    auto insert = db.prepare(
        "INSERT INTO announcements (announcement_id, title, body, category, source, link_url, "
        "pinned, status, created_by_oid, created_at, updated_at, published_at, expires_at) "
        "VALUES (?, ?, ?, ?, 'studio', ?, ?, ?, ?, ?, ?, ?, NULL)");
    insert.bind(1, a.id).bind(2, a.title).bind(3, a.body).bind(4, a.category);
    // A missing link is stored as NULL, the column's way of saying there is none; the publication
    // time below is treated alike, which leaves the draft without one.
    if (a.link.empty()) {
      insert.bind(5, std::nullopt);
    } else {
      insert.bind(5, a.link);
    }
    // The creation time is bound twice, as created_at and as updated_at.
    insert.bind(6, a.pinned)
        .bind(7, a.status)
        .bind(8, kPeople[0].oid)
        .bind(9, a.created)
        .bind(10, a.created);
    if (a.published.empty()) {
      insert.bind(11, std::nullopt);
    } else {
      insert.bind(11, a.published);
    }
    insert.run();
  }
}

using Json = nlohmann::ordered_json;

struct SampleExchange {
  std::string_view question;
  std::string_view answer;
  bool searches;  // the answer starts with a completed jira_search_issues call
};

// "{n}" stands for the message's number in the thread.
constexpr std::array<SampleExchange, 4> kExchanges = {{
    {"What changed in the sprint before message {n}?",
     "## Release notes\n\nHere is what changed since the last review:\n\n"
     "- **Sign-in** now retries once on a dropped VPN connection\n"
     "- The export keeps the last row of every sheet\n"
     "- Search results show the owning team\n\n"
     "Nothing in this sprint needs a migration. Ask me for the full list if you want the ticket "
     "numbers behind answer {n}.",
     false},
    {"How can I make the team lookup faster? It shows up in profile {n}.",
     "The quickest fix is to cache the lookup per request:\n\n"
     "```ts\nconst cache = new Map<string, Team>();\nexport function teamOf(id: string) {\n"
     "  return cache.get(id) ?? load(id);\n}\n```\n\n"
     "This keeps profile {n} cheap to render and avoids a second round trip. *Measure it first* "
     "if the list is short.",
     false},
    {"What is the simplest way to get a weekly report of these numbers?",
     "There are three options, in order of effort:\n\n"
     "1. Reuse the existing dashboard and add a filter\n"
     "2. Build a small report from the `metrics` table\n"
     "3. Ask the data team for a scheduled export\n\n"
     "For answer {n} I would start with the first: it takes an afternoon and needs no new "
     "permissions. See [the wiki](https://wiki.brinwell.example/x/reports) for the details.",
     false},
    {"Are there open issues in ORV I should know about?",
     "I searched Jira for open issues in **ORV**. Two match:\n\n"
     "| Key | Summary |\n|---|---|\n"
     "| ORV-101 | Sign-in page times out on VPN |\n"
     "| ORV-117 | Export drops the last row |\n\n"
     "Both are assigned and due this sprint; ORV-101 is the one users notice most, so I would "
     "follow up there first (answer {n}).",
     true},
}};

std::string numbered(std::string_view text, int number) {
  std::string out(text);
  const std::string marker = "{n}";
  // The search resumes where the number was put in. Digits cannot form a new marker, so the loop
  // ends, and a text with several markers gets them all replaced.
  for (auto at = out.find(marker); at != std::string::npos; at = out.find(marker, at)) {
    out.replace(at, marker.size(), std::to_string(number));
  }
  return out;
}

// Builds an assistant message of three parts, or five when the exchange includes a search: the
// model data, the optional step with its tool call, then the step with the text.
Json sample_answer(const SampleExchange& exchange, int number) {
  Json parts =
      Json::array({{{"type", "data-model"},
                    {"id", "model"},
                    {"data",
                     {{"steps", Json::array({{{"group", "orvia/auto"},
                                              {"route", "orvia/auto"},
                                              {"deployment", "scripted/orvia-auto"}}})}}}}});
  if (exchange.searches) {
    parts.push_back({{"type", "step-start"}});
    // The message number keeps call ids distinct within a thread; message 8 gets call-sample-8.
    // The call is already in its finished state, with the output the answer text refers to.
    parts.push_back(
        {{"type", "tool-jira_search_issues"},
         {"toolCallId", "call-sample-" + std::to_string(number)},
         {"state", "output-available"},
         {"input", {{"jql", "project = ORV AND status = Open"}}},
         {"output",
          {{"issues",
            Json::array({{{"key", "ORV-101"}, {"summary", "Sign-in page times out on VPN"}},
                         {{"key", "ORV-117"}, {"summary", "Export drops the last row"}}})}}}});
  }
  parts.push_back({{"type", "step-start"}});
  parts.push_back(
      {{"type", "text"}, {"text", numbered(exchange.answer, number)}, {"state", "done"}});
  return {{"role", "assistant"}, {"parts", std::move(parts)}};
}

// Runs inside the caller's transaction, so no seeder called here may open its own. People go first
// because other tables refer to them.
void seed(Database& db) {
  insert_people(db);
  insert_announcements(db);
  agents::seed_agents(db);
  apps::seed_apps(db);
  skills::seed_skills(db);
  bubbles::seed_bubbles(db);
}

}  // namespace

// Odd numbers are questions and even ones answers, so an odd count ends on an unanswered question.
// A count of 0 or less gives an empty array.
Json sample_chat_messages(int count) {
  Json messages = Json::array();
  for (int number = 1; number <= count; ++number) {
    // Both messages of a pair pick the same exchange: 1 and 2 give index 0, 7 and 8 give 3, and 9
    // starts again at 0.
    const auto& exchange =
        kExchanges[static_cast<std::size_t>((number - 1) / 2) % kExchanges.size()];
    if (number % 2 == 1) {
      messages.push_back(
          {{"role", "user"},
           {"parts",
            Json::array({{{"type", "text"}, {"text", numbered(exchange.question, number)}}})}});
    } else {
      messages.push_back(sample_answer(exchange, number));
    }
  }
  return messages;
}

// Only the people table decides; a single row there leaves the whole database untouched.
void seed_if_empty(Database& db) {
  auto guard = db.lock();
  // The lambda ends the borrow of the counting statement before the transaction starts.
  const bool empty = [&] {
    auto count = db.prepare("SELECT COUNT(*) FROM people");
    count.step();
    return count.integer(0) == 0;
  }();
  if (empty) in_transaction(db, [&] { seed(db); });
}

void reset_and_seed(Database& db) {
  auto guard = db.lock();
  // Deleting and seeding share one transaction, so a failing seeder also brings the old rows back.
  in_transaction(db, [&] {
    // People come last, after the listed tables that refer to them. Tables such as agents and
    // chat_threads are not listed; their rows go through ON DELETE CASCADE, which works only while
    // the connection enforces foreign keys. The settings table keeps its rows.
    for (std::string_view table :
         {"login_codes", "engagement", "connections", "notes", "counters", "app_actions",
          "app_data", "telemetry_tokens", "telemetry_enrollments", "telemetry_sessions",
          "announcements", "people"}) {
      // SQLite cannot bind a table name as a parameter, so it is joined into the text; the names
      // come from the fixed list above.
      db.exec("DELETE FROM " + std::string(table));
    }
    seed(db);
  });
}

}  // namespace orvia::gateway::store
