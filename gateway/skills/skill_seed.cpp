/*
 * Fills the skills tables with a fixed set of example skills, all owned by one person. Each
 * entry's text is parsed for its name and description, then the skill row is written, then its
 * department, and for a granted skill one install per other person. The people must already be in
 * the database, because both the owner and the installs refer to them.
 */
#include "skills/skill_seed.h"

#include <array>
#include <string>
#include <string_view>

#include "skills/skill_file.h"
#include "skills/skill_store.h"

namespace orvia::gateway::skills {

namespace {

constexpr std::string_view kAda = "3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c01";
// Used for creation, update and install times alike, so seeding gives the same dates on each run.
constexpr std::string_view kSeededAt = "2026-01-15T09:00:00.000Z";

// Name and description are not fields here, since they come from the front matter in content.
// departments holds a single slug: seed_skills() passes it on as a list of one, without splitting
// it.
struct SeedSkill {
  std::string_view id, visibility, content, departments;
  bool granted;
};

// insert_skill() does not look for name clashes, so the names inside these texts must differ from
// each other, in any case.
constexpr std::array<SeedSkill, 4> kSkills = {{
    {"8c2f4b1a-7d3e-4f5a-9b6c-0e1d2a3b4c01", "org",
     "---\nname: cycle-count-variance\ndescription: \"Use when a cycle count doesn't match on-hand "
     "quantities in Brinwell. Covers recount rules, variance thresholds by location, and the "
     "adjustment memo.\"\n---\n\n## When to use\n\nA cycle count differs from the on-hand "
     "quantity.\n\n## Steps\n\n1. Recount the bin before anything else.\n2. Compare the variance "
     "with the location's threshold.\n3. Write the adjustment memo.\n\n## Never\n\n- Adjust "
     "stock without a recount.\n",
     "finance", false},
    {"8c2f4b1a-7d3e-4f5a-9b6c-0e1d2a3b4c02", "org",
     "---\nname: expense-policy-check\ndescription: \"Use when someone asks whether an expense "
     "is allowed. Covers limits per category, receipts and who approves.\"\n---\n\n## Steps\n\n"
     "1. Find the category.\n2. Check the limit and the receipt rule.\n3. Name the approver.\n",
     "finance", true},
    {"8c2f4b1a-7d3e-4f5a-9b6c-0e1d2a3b4c03", "org",
     "---\nname: merge-changelog\ndescription: \"Use when writing a changelog from merged "
     "changes. Covers grouping, tone and what to leave out.\"\n---\n\n## Steps\n\n1. Group the "
     "changes by area.\n2. Write one line per change, for users.\n3. Leave out internal "
     "refactors.\n",
     "engineering", false},
    {"8c2f4b1a-7d3e-4f5a-9b6c-0e1d2a3b4c04", "team",
     "---\nname: quarterly-forecast\ndescription: \"Use when updating the quarterly sales "
     "forecast. Covers the pipeline stages and the weighting.\"\n---\n\n## Steps\n\n1. Export "
     "the pipeline.\n2. Weight each stage.\n3. Compare with last quarter.\n",
     "sales", false},
}};

}  // namespace

void seed_skills(store::Database& db) {
  for (const auto& seed : kSkills) {
    const auto file = read_skill_file(seed.content);
    const std::string id(seed.id);
    insert_skill(db, {.id = id,
                      .owner_oid = std::string(kAda),
                      .name = file.name,
                      .description = file.description,
                      .content = std::string(seed.content),
                      .visibility = std::string(seed.visibility),
                      .source_repo = std::nullopt,
                      .now = std::string(kSeededAt)});
    // Has to follow the insert, as it also sets updated_at on the skill's row. Passing kSeededAt
    // again keeps that date equal to the creation date.
    set_departments(db, id, {std::string(seed.departments)}, std::string(kSeededAt));
    if (!seed.granted) continue;
    auto people = db.prepare("SELECT oid FROM people WHERE oid != ?");
    people.bind(1, kAda);
    // The oids are collected first, so the query on people has been read to its end before the
    // installs are written.
    std::vector<std::string> oids;
    while (people.step()) oids.push_back(people.text(0));
    // The true marks the install as granted, which makes uninstall() leave it in place.
    for (const auto& oid : oids) install(db, id, oid, true, std::string(kSeededAt));
  }
}

}  // namespace orvia::gateway::skills
