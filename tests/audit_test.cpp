/*
 * Tests the audit trail and the startup timing log. Audit entries are written straight through
 * audit::record against the app state and read back with list_audit, which needs an owner sign-in,
 * lists newest first and takes an optional limit. The startup tests check that record_first_render
 * appends one timestamped line per call to startup.log in the app folder, and that a failed append
 * still succeeds. They also check that a fresh start through the driver prints its timings on
 * stderr and leaves the data folder open to its owner only, and that a database the program cannot
 * open with its own key stops it.
 */
#include <fstream>

#include "audit.hpp"
#include "test_support.hpp"

using namespace corvane;
using corvane::test::TestApp;

namespace {

TEST(Audit, EntriesCarryTheActorAsWrittenAndListNewestFirst) {
  TestApp app;
  ASSERT_TRUE(app.db().with([](Conn& c) {
    return c.exec("INSERT INTO employees (id, name, role) VALUES (1, 'Ann', 'owner')");
  }));
  // With nobody signed in this entry lists a null actor_name, and the missing entity id lists as
  // null too.
  audit::record(app.state, "first", "thing", std::nullopt, "");  // nobody signed in
  app.sign_in_as(1, "owner");
  // The actor comes from the session (employee 1), and the name must read back as it was now,
  // before the rename below.
  audit::record(app.state, "second", "employee", 42, "Ann (owner)");
  // A later rename does not rewrite the trail.
  ASSERT_TRUE(app.db().with([](Conn& c) { return c.exec("UPDATE employees SET name = 'Anne'"); }));
  // A failing write (unknown actor id breaks the foreign key) is dropped silently.
  app.sign_in_as(99, "owner");
  // Employee 99 does not exist, so this insert fails and leaves nothing in the list.
  audit::record(app.state, "dropped", "x", std::nullopt, "");

  auto list = app.ok("list_audit");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["action"], "second");
  EXPECT_EQ(list[0]["actor_name"], "Ann");
  // A numeric entity id comes back as the string "42".
  EXPECT_EQ(list[0]["entity_id"], "42");
  EXPECT_EQ(list[0]["detail"], "Ann (owner)");
  EXPECT_EQ(list[1]["actor_name"], nullptr);
  EXPECT_EQ(list[1]["entity_id"], nullptr);
  // Newest first puts id 2 at the head of the raw body, with "at" as its second key.
  EXPECT_EQ(app.call("list_audit").body.substr(0, 15), R"([{"id":2,"at":")");
  // A limit of 0 lists nothing, a negative limit lists everything and 1 lists only the newest
  // entry.
  EXPECT_EQ(app.ok("list_audit", {{"limit", 0}}).size(), 0u);
  EXPECT_EQ(app.ok("list_audit", {{"limit", -1}}).size(), 2u);
  EXPECT_EQ(app.ok("list_audit", {{"limit", 1}}).size(), 1u);
  app.sign_in_as(1, "manager", {{"settings", true}});
  // The settings permission is not enough; only the owner role may read the trail.
  EXPECT_EQ(app.err("list_audit"), "This action requires an Owner sign-in.");
}

TEST(Audit, TimesAreLocal) {
  // TZ is set before the app opens so that created_at has to match SQLite's localtime; the
  // one-second alternative covers a clock tick between the write and the check.
  setenv("TZ", "Pacific/Auckland", 1);
  tzset();
  TestApp app;
  audit::record(app.state, "a", "b", std::nullopt, "");
  auto same = app.db().with([](Conn& c) {
    return c.query_one("SELECT created_at = datetime('now', 'localtime') OR "
                       "created_at = datetime('now', 'localtime', '-1 second') FROM audit_log",
                       [](const Row& r) { return r.i64(0); });
  });
  // TZ is restored before the assertion so a failure cannot leave the zone set for later tests.
  unsetenv("TZ");
  tzset();
  EXPECT_EQ(*same, 1);
}

TEST(Startup, FirstRenderLinesAppendToTheLog) {
  TestApp app;
  // Fixed timings make every line predictable; each call adds only its own first-render value.
  app.state.timings = {42, 310};
  EXPECT_EQ(app.ok("record_first_render", {{"firstRenderMs", 905}}), json(nullptr));
  EXPECT_EQ(app.ok("record_first_render", {{"firstRenderMs", 7}}), json(nullptr));
  std::ifstream in(app.dir.path() / "startup.log");
  std::string l1, l2, rest;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_FALSE(std::getline(in, rest));
  // The first 19 characters hold a timestamp in the form YYYY-MM-DD HH:MM:SS, which puts '-' at
  // index 4 and ':' at index 13.
  ASSERT_EQ(l1.size(), 19 + std::string(" db_open=42ms backend_ready=310ms first_render=905ms").size());
  EXPECT_EQ(l1.substr(19), " db_open=42ms backend_ready=310ms first_render=905ms");
  EXPECT_EQ(l2.substr(19), " db_open=42ms backend_ready=310ms first_render=7ms");
  EXPECT_EQ(l1[4], '-');
  EXPECT_EQ(l1[13], ':');
  EXPECT_EQ(app.ok("startup_timings"), json({{"db_open_ms", 42}, {"backend_ready_ms", 310}}));
}

TEST(Startup, UnwritableLogStillSucceeds) {
  TestApp app;
  // A directory where the log file should be makes the append fail, yet the command must still
  // answer null.
  std::filesystem::create_directory(app.dir.path() / "startup.log");
  EXPECT_EQ(app.ok("record_first_render", {{"firstRenderMs", 1}}), json(nullptr));
}

TEST(Startup, FreshStartThroughTheDriver) {
  corvane::test::TempDir home;
  corvane::test::Driver d(home.path());
  auto boot = d.send("app_bootstrap");
  ASSERT_TRUE(boot.contains("ok")) << boot.dump();
  EXPECT_EQ(boot["ok"]["employee_count"], 0);
  EXPECT_EQ(boot["ok"]["app_version"], "0.1.11");
  EXPECT_EQ(boot["ok"]["settings"]["setup_complete"], false);
  // Commands outside the app's own set get a not-found error rather than being passed on.
  EXPECT_EQ(d.send("plugin:app|version"), json({{"err", "Command plugin:app|version not found"}}));
  d.stop();
  auto dir = corvane::test::app_dir_under(home.path());
  // The data folder's permission bits must be exactly owner read, write and execute.
  EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  std::string err = d.stderr_text();
  EXPECT_EQ(err.rfind("[startup] db_open=", 0), 0u) << err;
  EXPECT_NE(err.find("ms backend_ready="), std::string::npos);
}

TEST(Startup, DatabaseOfAnotherMachineStopsTheProgram) {
  corvane::test::TempDir home;
  auto dir = corvane::test::app_dir_under(home.path());
  std::filesystem::create_directories(dir);
  // The database is keyed with a key other than the one the driver uses, so opening it fails; the
  // driver then closes its output instead of answering, and the error reaches stderr.
  ASSERT_TRUE(Db::open_with_key(dir / "corvane.db", std::string(64, 'c')));
  corvane::test::Driver d(home.path());
  auto r = d.send("app_bootstrap");
  EXPECT_EQ(r, json({{"err", "driver closed its output"}}));
  d.stop();
  EXPECT_NE(d.stderr_text().find("failed to open database: Db(\"file is not a database\")"),
            std::string::npos)
      << d.stderr_text();
}

}  // namespace
