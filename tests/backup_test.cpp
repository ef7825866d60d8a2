/*
 * Tests encrypted backups and staged restores. backup_database exports the live database under a
 * passphrase into a backups folder, list_backups shows the .db files kept there, and
 * restore_database checks a backup and then stages it as corvane.restore-pending. The next open of
 * the database takes the staged file in place of the live one, keyed for that machine. Helpers
 * build an owner app holding about 2 MB of rows, altered copies of a good backup, and a
 * process-wide file-size limit that acts like a full disk. Other tests kill exports in child
 * processes and open a backup with the sqlcipher tool.
 */
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "backup.hpp"
#include "test_support.hpp"

using corvane::json;
using corvane::Secret;
using corvane::test::Driver;
using corvane::test::TempDir;
using corvane::test::TestApp;
namespace backup = corvane::backup;
namespace fs = std::filesystem;

namespace {

// Exact user-facing texts compared against command errors; kWrongPassphrase is also what a file
// that is not a database gets.
constexpr const char* kWrongPassphrase =
    "Could not open that backup - wrong passphrase, or not a Corvane backup.";
constexpr const char* kCorrupted =
    "That backup file looks corrupted, so it can't be restored safely. Try an earlier backup.";
constexpr const char* kIncomplete =
    "That file is not a complete Corvane backup, so it can't be restored. Try an earlier backup.";
constexpr const char* kNewer =
    "That backup comes from a newer version of Corvane. Update this program to restore it.";
constexpr const char* kRawKeyShaped =
    "A backup passphrase can't begin with x' and end with ' (that form is read as a raw key).";

// A copy of a backup with `sql` run on it under its own passphrase.
fs::path altered(const fs::path& backup, const fs::path& copy, const char* passphrase,
                 const std::string& sql) {
  // The original backup is left untouched; only the copy is edited and returned.
  fs::copy_file(backup, copy);
  auto c = corvane::Conn::open(copy);
  EXPECT_TRUE(c);
  // Keying the copy with the same passphrase lets the batch read it and keeps its changes
  // encrypted under that passphrase, so it is a backup whose only difference is the edit.
  EXPECT_EQ(sqlite3_key(c->raw(), passphrase, static_cast<int>(strlen(passphrase))), SQLITE_OK);
  auto r = c->batch(sql);
  EXPECT_TRUE(r) << r.error().text();
  return copy;
}

// Returns the first column of the first row, or -1 when the query failed, which is also recorded
// as a test failure.
int64_t count(corvane::Db& db, const std::string& sql) {
  auto n = db.with([&](corvane::Conn& c) {
    return c.query_one(sql, [](const corvane::Row& r) { return r.i64(0); });
  });
  EXPECT_TRUE(n) << n.error().text();
  return n.value_or(-1);
}

std::vector<std::string> names(const json& employees) {
  std::vector<std::string> out;
  for (const auto& e : employees) out.push_back(e["name"]);
  return out;
}

// Reads the first 16 raw bytes; a shorter file leaves the rest of the string zero.
std::string head16(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string s(16, '\0');
  in.read(s.data(), 16);
  return s;
}

// An owner signed in over a database that holds about two megabytes of rows.
struct FilledApp : TestApp {
  // Creates the owner as employee 1 and signs in, then adds 500 random blobs of 4000 bytes (about
  // 2 MB) so exports span many pages and take measurable time.
  FilledApp() {
    ok("create_employee", {{"input", {{"name", "Olga"}, {"role", "owner"}}}});
    sign_in_as(1, "owner");
    auto st = db().with([](corvane::Conn& c) -> corvane::Status {
      TRY(c.exec("CREATE TABLE filler (b BLOB)"));
      TRY(c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                 "INSERT INTO filler SELECT randomblob(4000) FROM n"));
      // The TRUNCATE checkpoint moves the new pages into the main database file and empties the
      // write-ahead log.
      TRY(c.batch("PRAGMA wal_checkpoint(TRUNCATE);"));
      return {};
    });
    // A constructor cannot use ASSERT macros, so setup failure is thrown instead.
    if (!st) throw std::runtime_error(st.error().text());
  }
  // The command answers with the path of the file it wrote.
  fs::path backup_file(const std::string& passphrase) {
    return ok("backup_database", {{"passphrase", passphrase}}).get<std::string>();
  }
  // Where a restore is staged, beside the test database.
  fs::path staged() { return dir.path() / "corvane.restore-pending"; }
};

// Writes beyond `bytes` fail (like a full disk) while this lives.
struct FileSizeLimit {
  rlimit old{};
  explicit FileSizeLimit(rlim_t bytes) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process; the previous limit is kept for the destructor.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit lim = old;
    lim.rlim_cur = bytes;
    // RLIMIT_FSIZE applies to the whole process, so every file write is capped while this object
    // lives.
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
  }
};

TEST(Backup, RoundTripThroughRestart) {
  TempDir tmp;
  // Both the path and the passphrase below contain a single quote, which must survive the export
  // and the restore.
  fs::path home = tmp.path() / "o'data";  // a quote in the path must not matter
  fs::create_directories(home);
  Driver d(home);
  ASSERT_EQ(d.send("create_employee", {{"input", {{"name", "Olga"}, {"role", "owner"},
                                                  {"password", "pw"}}}}),
            json({{"ok", 1}}));
  ASSERT_TRUE(d.send("sign_in_employee", {{"id", 1}, {"password", "pw"}}).contains("ok"));
  d.send("create_employee", {{"input", {{"name", "Before"}, {"role", "cashier"}}}});

  const std::string pass = "it's a secret";
  json made = d.send("backup_database", {{"passphrase", pass}});
  ASSERT_TRUE(made.contains("ok")) << made;
  std::string path = made["ok"];
  fs::path folder = corvane::test::app_dir_under(home) / "backups";
  EXPECT_EQ(fs::path(path).parent_path(), folder);
  EXPECT_TRUE(fs::path(path).filename().string().starts_with("corvane-backup-"));

  d.send("update_employee", {{"id", 2}, {"name", "Changed"}, {"role", "cashier"}});
  d.send("create_employee", {{"input", {{"name", "After"}, {"role", "technician"}}}});
  // Restore only stages the file; the list below still shows the changes made after the backup.
  ASSERT_EQ(d.send("restore_database", {{"path", path}, {"passphrase", pass}}),
            json({{"ok", nullptr}}));
  EXPECT_EQ(names(d.send("list_employees")["ok"]),
            (std::vector<std::string>{"Olga", "After", "Changed"}))
      << "the live database is untouched until the restart";
  // A staged restore writes an audit entry whose detail is the backup path.
  json audit = d.send("list_audit", {{"limit", 1}})["ok"][0];
  EXPECT_EQ(audit["action"], "restore_database");
  EXPECT_EQ(audit["detail"], path);

  // The restart consumes the staged file: the database is back to the backup's two employees and
  // the pending file is gone.
  d.restart(home);
  EXPECT_EQ(names(d.send("list_employees")["ok"]), (std::vector<std::string>{"Olga", "Before"}));
  EXPECT_FALSE(fs::exists(corvane::test::app_dir_under(home) / "corvane.restore-pending"));
  EXPECT_EQ(d.send("list_audit"), json({{"err", "This action requires an Owner sign-in."}}))
      << "a restart starts signed out";
  ASSERT_TRUE(d.send("sign_in_employee", {{"id", 1}, {"password", "pw"}}).contains("ok"));
  // The backups folder lies outside the database, so the file made before the restore is still
  // listed.
  json backups = d.send("list_backups")["ok"];
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0]["path"], path);
}

TEST(Backup, RestoreRefusesBadFilesAndStagesNothing) {
  FilledApp app;
  fs::path good = app.backup_file("right passphrase");

  fs::path corrupted = app.dir.path() / "corrupted.db";
  fs::copy_file(good, corrupted);
  {
    // A page in the middle of the file holds rows of the large table, not the migrations.
    std::fstream f(corrupted, std::ios::in | std::ios::out | std::ios::binary);
    // Half the file size, rounded down to a 4096-byte page boundary, plus 100: for a
    // 2,000,000-byte file, 1,000,000 / 4096 = 244 pages, so 32 bytes of 0xff are written at
    // 999,524, inside one page.
    f.seekp((fs::file_size(corrupted) / 2 / 4096) * 4096 + 100);
    f.write(std::string(32, '\xff').data(), 32);
  }
  fs::path text = app.dir.path() / "notes.db";
  std::ofstream(text) << "not a database at all, just some text that is long enough\n";
  // What a backup cut off part-way looks like, and one from a later schema.
  const char* pass = "right passphrase";
  fs::path no_migrations = altered(good, app.dir.path() / "a.db", pass,
                                   "DELETE FROM schema_migrations;");
  // Deleting version 5 leaves a gap in the recorded migrations; adding version 22 marks a schema
  // above this program's.
  fs::path gap = altered(good, app.dir.path() / "b.db", pass,
                         "DELETE FROM schema_migrations WHERE version = 5;");
  fs::path no_customers = altered(good, app.dir.path() / "c.db", pass, "DROP TABLE customers;");
  fs::path newer = altered(good, app.dir.path() / "d.db", pass,
                           "INSERT INTO schema_migrations (version) VALUES (22);");

  struct Case {
    const char* label;
    fs::path path;
    const char* passphrase;
    const char* error;
  };
  const Case cases[] = {
      {"missing file", app.dir.path() / "nope.db", "right passphrase", "Backup file not found."},
      {"wrong passphrase", good, "wrong passphrase", kWrongPassphrase},
      {"not a database", text, "right passphrase", kWrongPassphrase},
      {"corrupted page", corrupted, "right passphrase", kCorrupted},
      {"empty passphrase", good, "", kWrongPassphrase},
      {"raw key shape", good, "x'0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef'",
       kRawKeyShaped},
      {"no migrations recorded", no_migrations, "right passphrase", kIncomplete},
      {"a migration missing", gap, "right passphrase", kIncomplete},
      {"a table missing", no_customers, "right passphrase", kIncomplete},
      {"a newer schema", newer, "right passphrase", kNewer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case begins with an older staged file present; every refusal other than the missing
    // file must remove it, so a failed restore never leaves an earlier one to be taken at the next
    // start.
    std::ofstream(app.staged()) << "an earlier staged restore";
    EXPECT_EQ(app.err("restore_database", {{"path", c.path.string()}, {"passphrase", c.passphrase}}),
              c.error);
    // "Backup file not found." is answered before anything is touched.
    EXPECT_EQ(fs::exists(app.staged()), std::string(c.error) == "Backup file not found.");
    fs::remove(app.staged());
  }
  // The newest audit entry is still the backup FilledApp's helper made.
  EXPECT_EQ(app.ok("list_audit", {{"limit", 1}})[0]["action"], "backup_database")
      << "failed restores write no audit entry";
  // A good restore leaves a staged file behind.
  app.ok("restore_database", {{"path", good.string()}, {"passphrase", "right passphrase"}});
  EXPECT_TRUE(fs::exists(app.staged()));
}

// A staged restore keyed for another machine opens there with that machine's key.
TEST(Backup, StagedFileOpensWithTheTargetKey) {
  FilledApp app;
  app.ok("create_employee", {{"input", {{"name", "Moved"}, {"role", "cashier"}}}});
  fs::path file = app.backup_file("passphrase");
  TempDir other;
  fs::path db_path = other.path() / "corvane.db";
  const std::string other_key(64, 'b');
  // The backup is read with its passphrase and written keyed with the other machine's key; opening
  // that path then consumes the pending file.
  ASSERT_TRUE(backup::stage_restore(db_path, file, Secret("passphrase"), other_key));
  auto db = corvane::Db::open_with_key(db_path, other_key);
  ASSERT_TRUE(db) << db.error().text();
  auto n = (*db)->with([](corvane::Conn& c) {
    return c.query_one("SELECT COUNT(*) FROM employees WHERE name = 'Moved'",
                       [](const corvane::Row& r) { return r.i64(0); });
  });
  EXPECT_EQ(*n, 1);
  EXPECT_FALSE(fs::exists(other.path() / "corvane.restore-pending")) << "consumed by the open";
}

TEST(Backup, FailedWritesLeaveNoPartialFiles) {
  FilledApp app;
  fs::path good = app.backup_file("passphrase");
  std::ofstream(app.staged()) << "an earlier staged restore";
  fs::path dest = app.dir.path() / "backups" / "partial.db";
  corvane::Status backed_up, staged;
  {
    // 256 KiB is far below the roughly 2 MB database, so both the export and the staging fail
    // part-way.
    FileSizeLimit limit(256 * 1024);
    backed_up = backup::export_encrypted(app.db(), dest, Secret("passphrase"));
    staged = backup::stage_restore(app.dir.path() / "corvane.db", good, Secret("passphrase"),
                                   corvane::test::kTestKey);
  }
  ASSERT_FALSE(backed_up);
  // A write failure surfaces as a database error, and no file is left at the destination.
  EXPECT_TRUE(backed_up.error().text().starts_with("database error: ")) << backed_up.error().text();
  EXPECT_FALSE(fs::exists(dest));
  ASSERT_FALSE(staged);
  EXPECT_TRUE(staged.error().text().starts_with("database error: ")) << staged.error().text();
  // The older staged file must be gone as well as the failed one.
  EXPECT_FALSE(fs::exists(app.staged())) << "the next start would take it for a database";
  for (const auto& e : fs::directory_iterator(app.dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
  for (const auto& e : fs::directory_iterator(app.dir.path() / "backups"))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
  // The live connection is usable again afterwards, and a later backup works.
  EXPECT_NE(app.backup_file("passphrase"), fs::path());
}

// Length is counted in characters, not bytes: three two-byte é make six bytes but only three
// characters.
TEST(Backup, PassphraseLengthInCharacters) {
  FilledApp app;
  const std::string refused =
      "Choose a backup passphrase of at least 6 characters - you'll need it to restore.";
  struct Case {
    const char* passphrase;
    bool accepted;
  };
  const Case cases[] = {
      {"12345", false},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", false},  // six bytes, three characters
      {"123456", true},
      {"      ", true},  // spaces count, nothing is trimmed
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true},
      // Taken by the engine as a raw key, which no restore accepts.
      {"X'00000000000000000000000000000000000000000000000000000000000000000'", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passphrase);
    auto r = app.call("backup_database", {{"passphrase", c.passphrase}});
    EXPECT_EQ(r.ok, c.accepted) << r.body;
    if (!c.accepted) {
      // The raw-key form gets its own message instead of the length message.
      EXPECT_EQ(r.body, c.passphrase[0] == 'X' ? kRawKeyShaped : refused);
    }
  }
  // Signed out, all three backup commands demand an owner sign-in.
  app.state.session.clear();
  EXPECT_EQ(app.err("backup_database", {{"passphrase", "1"}}),
            "This action requires an Owner sign-in.");
  EXPECT_EQ(app.err("list_backups"), "This action requires an Owner sign-in.");
  EXPECT_EQ(app.err("restore_database", {{"path", "x"}, {"passphrase", "y"}}),
            "This action requires an Owner sign-in.");
}

TEST(Backup, ListOnlyDbFilesNewestFirst) {
  FilledApp app;
  // A folder that does not exist lists as empty, not as an error.
  EXPECT_EQ(app.ok("list_backups"), json::array()) << "no folder yet";
  fs::path folder = app.dir.path() / "backups";
  fs::create_directories(folder);
  // Only names ending in lower-case ".db" are listed, so notes.txt and old.DB are skipped.
  for (const char* name : {"corvane-backup-2026-01-02_030405.db", "notes.txt", "old.DB", "zz.db",
                           "corvane-backup-2026-03-05_141502.db"})
    std::ofstream(folder / name) << std::string(3000, 'x');
  json list = app.ok("list_backups");
  ASSERT_EQ(list.size(), 3u);
  // size_kb is whole kilobytes rounded down: 3000 bytes / 1024 gives 2.
  EXPECT_EQ(list[0], (json{{"name", "zz.db"}, {"path", (folder / "zz.db").string()}, {"size_kb", 2}}));
  EXPECT_EQ(list[1]["name"], "corvane-backup-2026-03-05_141502.db");
  EXPECT_EQ(list[2]["name"], "corvane-backup-2026-01-02_030405.db");
  // Epoch 0 formats to the same fixed-width name pattern as the timestamped files above.
  EXPECT_EQ(backup::file_name(0).size(), std::string("corvane-backup-1970-01-01_000000.db").size());
}

// A backup killed at any point of its export leaves no file that is listed, and every listed
// file gives back the whole shop.
TEST(Backup, KilledBackupsLeaveNothingListedThatRestoresShort) {
  TempDir t;
  const fs::path db_path = t.path() / "corvane.db", folder = t.path() / "backups";
  fs::create_directories(folder);
  // 5000 blobs of 4000 bytes, about 20 MB, so an export takes long enough to be interrupted.
  constexpr int64_t kRows = 5000;  // about 20 MB
  {
    auto db = corvane::Db::open_with_key(db_path, corvane::test::kTestKey);
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->with([](corvane::Conn& c) {
      return c.batch(
          "CREATE TABLE filler (b BLOB);"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
          "INSERT INTO filler SELECT randomblob(4000) FROM n;");
    }));
  }
  // Runs one backup in a child process, killed after `delay` unless that is zero; true when
  // it ran to the end.
  auto run = [&](const std::string& name, std::chrono::nanoseconds delay) {
    // The child opens its own connection and exits 0 only when the export succeeds; _exit skips
    // the test framework's exit handlers in the child.
    pid_t pid = fork();
    if (pid == 0) {
      auto db = corvane::Db::open_with_key(db_path, corvane::test::kTestKey);
      bool ok = db && backup::export_encrypted(**db, folder / name, Secret("passphrase"));
      _exit(ok ? 0 : 1);
    }
    if (delay.count() > 0) {
      std::this_thread::sleep_for(delay);
      // SIGKILL allows no cleanup, so what stays on disk is what a crash would leave.
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  auto start = std::chrono::steady_clock::now();
  // An uninterrupted run measures the full export time; the six later runs are killed at 1/7 up to
  // 6/7 of it, for example at 100, 200 … 600 ms when it took 700 ms.
  ASSERT_TRUE(run("whole.db", {}));
  auto whole = std::chrono::steady_clock::now() - start;
  std::set<std::string> finished = {"whole.db"};
  for (int i = 1; i <= 6; ++i) {
    std::string name = "killed-" + std::to_string(i) + ".db";
    if (run(name, whole * i / 7)) finished.insert(name);
  }
  // At least one run must really have been cut off, or the check below proves nothing.
  EXPECT_LT(finished.size(), 7u) << "no run was cut off; the kill came too late";

  auto listed = backup::list(folder);
  ASSERT_TRUE(listed);
  std::set<std::string> names;
  for (const auto& b : *listed) names.insert(b.name);
  // The listed names must equal exactly the runs that finished, so no killed run's partial output
  // is listed.
  EXPECT_EQ(names, finished);
  for (const auto& b : *listed) {
    SCOPED_TRACE(b.name);
    TempDir target;
    const fs::path target_db = target.path() / "corvane.db";
    // Every listed file must restore to all 5000 rows.
    auto staged = backup::stage_restore(target_db, b.path, Secret("passphrase"),
                                        corvane::test::kTestKey);
    ASSERT_TRUE(staged) << staged.error().text();
    auto db = corvane::Db::open_with_key(target_db, corvane::test::kTestKey);
    ASSERT_TRUE(db) << db.error().text();
    EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM filler"), kRows);
  }
  // The next backup clears what the cut-off ones left.
  ASSERT_TRUE(run("after.db", {}));
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// Each backup gets its own random key-derivation salt in the first 16 bytes.
TEST(Backup, EachFileHasItsOwnSalt) {
  FilledApp app;
  fs::path a = app.dir.path() / "a.db", b = app.dir.path() / "b.db";
  ASSERT_TRUE(backup::export_encrypted(app.db(), a, Secret("same passphrase")));
  ASSERT_TRUE(backup::export_encrypted(app.db(), b, Secret("same passphrase")));
  // The salt is not left zeroed, and two exports under the same passphrase get different first 16
  // bytes.
  EXPECT_NE(head16(a), std::string(16, '\0'));
  EXPECT_NE(head16(a), head16(b));
}

// The file is a standard SQLCipher 4 database keyed by the passphrase alone.
TEST(Backup, OpensInTheSqlcipherTool) {
  if (!fs::exists("/usr/bin/sqlcipher")) GTEST_SKIP() << "sqlcipher tool not installed";
  FilledApp app;
  fs::path file = app.backup_file("tool passphrase");
  fs::path script = app.dir.path() / "script.sql";
  // The tool gets only the passphrase as its key, with no other settings, then lists the tables.
  std::ofstream(script) << "PRAGMA key = 'tool passphrase';\n.tables\n";
  std::string cmd = "/usr/bin/sqlcipher '" + file.string() + "' < '" + script.string() + "' 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << out;
  // The migration table and FilledApp's filler table both appear, so the whole database came
  // through.
  for (const char* table : {"employees", "schema_migrations", "login_events", "filler"})
    EXPECT_NE(out.find(table), std::string::npos) << table << " missing in: " << out;
}

}  // namespace
