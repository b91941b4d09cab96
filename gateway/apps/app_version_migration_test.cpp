#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/migrations.h"

namespace orvia::gateway::testing {
namespace {

bool versions_have_keys(store::Database& db) {
  auto guard = db.lock();
  return db.prepare("SELECT 1 FROM pragma_table_info('app_versions') WHERE name = 'address_key'")
      .step();
}

// A database whose versions were saved before they had address keys, brought up to date: every
// version gets a random key of its own, so none is left reachable by its number alone.
TEST(AppVersionMigration, GivesEveryEarlierVersionItsOwnRandomKey) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("app-version-migration-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto probe = store::Database::open(dir / "probe.db");
  ASSERT_TRUE(probe) << probe.error();
  // Migrations are ordered when branches meet, so the one that adds the keys is found here.
  int with_keys = 0;
  while (!versions_have_keys(**probe)) {
    ASSERT_TRUE(store::migrate(**probe, ++with_keys)) << with_keys;
    ASSERT_LT(with_keys, 100);
  }

  auto opened = store::Database::open(dir / "gateway.db");
  ASSERT_TRUE(opened) << opened.error();
  auto& db = **opened;
  ASSERT_TRUE(store::migrate(db, with_keys - 1));
  {
    auto guard = db.lock();
    db.exec(
        "INSERT INTO people (oid, display_name, given_name, email, department, job_title, org, "
        "photo_color) VALUES ('p1', 'Pat', 'Pat', 'pat@example.com', 'Sales', 'Rep', 'Brinwell', "
        "'#000');"
        "INSERT INTO apps (app_id, owner_oid, name, description, visibility, tier, "
        "latest_version, created_at, updated_at) VALUES ('a1', 'p1', 'Old', '', 'private', "
        "'artifact', 2, 't', 't');"
        "INSERT INTO app_versions (app_id, version, author_oid, created_at) VALUES "
        "('a1', 1, 'p1', 't'), ('a1', 2, 'p1', 't');");
  }
  ASSERT_TRUE(store::migrate(db));

  auto guard = db.lock();
  auto rows = db.prepare("SELECT address_key FROM app_versions ORDER BY version");
  std::vector<std::string> keys;
  while (rows.step()) keys.push_back(rows.text(0));
  ASSERT_EQ(keys.size(), 2u);
  for (const auto& key : keys) {
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{32}"))) << key;
  }
  EXPECT_NE(keys[0], keys[1]);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvia::gateway::testing
