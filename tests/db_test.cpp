/*
 * Exercises the encrypted database layer directly: opening with a key, converting plain files,
 * picking up a staged restore, deriving the key, and how transactions behave on a Conn. Each test
 * works in its own TempDir and opens through Db::open_with_key. It then inspects both SQL results
 * and the files on disk, using their first 16 bytes to tell a plain SQLite file from an encrypted
 * one. Restore tests place a file named by db::sibling(path, "restore-pending") beside the
 * database before opening, because the keyed open is what picks it up.
 */
#include <fstream>

#include "db.hpp"
#include "test_support.hpp"

using namespace corvane;
using corvane::test::kTestKey;
using corvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A plain SQLite file begins with the 16-byte header "SQLite format 3" plus a NUL; an encrypted
// file does not. A file shorter than 16 bytes leaves the remaining characters as NUL.
std::string head16(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string s(16, '\0');
  in.read(s.data(), 16);
  return s;
}

// Dereferences the result without checking it, so it is only for queries the test expects to
// succeed.
int64_t count(Db& db, const std::string& sql) {
  return *db.with([&](Conn& c) { return c.query_one(sql, [](const Row& r) { return r.i64(0); }); });
}

TEST(Db, FreshStartMakesAnEncryptedFullyMigratedFile) {
  TempDir t;
  // Both missing parent directories are created by the open.
  fs::path path = t.path() / "new" / "dir" / "corvane.db";
  auto db = Db::open_with_key(path, kTestKey);
  ASSERT_TRUE(db) << db.error().text();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_NE(head16(path), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM schema_migrations"), 21);
  EXPECT_EQ(count(**db, "SELECT MAX(version) FROM schema_migrations"), 21);
  EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM counters WHERE value = 1000"), 5);
  EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM ticket_statuses"), 8);
  EXPECT_EQ(count(**db, "PRAGMA foreign_keys"), 1);
  auto version = (*db)->with([](Conn& c) {
    return c.query_one("PRAGMA cipher_version", [](const Row& r) { return r.text(0); });
  });
  ASSERT_TRUE(version);
  EXPECT_EQ(version->substr(0, 2), "4.");
  auto mode = (*db)->with([](Conn& c) {
    return c.query_one("PRAGMA journal_mode", [](const Row& r) { return r.text(0); });
  });
  // The open leaves the file in write-ahead-log mode, which the restore tests rely on for their
  // -wal and -shm companions.
  EXPECT_EQ(*mode, "wal");
}

TEST(Db, AnotherKeyIsNotADatabase) {
  TempDir t;
  fs::path path = t.path() / "corvane.db";
  ASSERT_TRUE(Db::open_with_key(path, kTestKey));
  // A different key fails with SQLite's own message for a file that is not a database.
  auto other = Db::open_with_key(path, std::string(64, 'b'));
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().text(), "database error: file is not a database");
}

// Conn::open without a key writes an ordinary unencrypted file holding a table with two rows to be
// converted.
void make_plain(const fs::path& path) {
  auto c = Conn::open(path);
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->batch("CREATE TABLE legacy (v TEXT); INSERT INTO legacy VALUES ('kept'), ('rows');"));
}

TEST(Db, PlainFileIsEncryptedOnceAndKeepsItsRows) {
  TempDir t;
  fs::path path = t.path() / "corvane.db";
  make_plain(path);
  // A leftover from an interrupted conversion is replaced, not trusted.
  { std::ofstream(db::sibling(path, "db.enc-tmp")) << "half-written"; }
  // The file is still plain before the first keyed open.
  ASSERT_EQ(head16(path), std::string("SQLite format 3\0", 16));
  {
    auto db = Db::open_with_key(path, kTestKey);
    ASSERT_TRUE(db) << db.error().text();
    // The conversion keeps the legacy rows and then applies all migrations on top.
    EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM legacy"), 2);
    EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM schema_migrations"), 21);
  }
  EXPECT_NE(head16(path), std::string("SQLite format 3\0", 16));
  EXPECT_FALSE(fs::exists(db::sibling(path, "db.enc-tmp")));
  // The second open reads the file, now encrypted, with the key, and the rows are still there.
  auto again = Db::open_with_key(path, kTestKey);
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(count(**again, "SELECT COUNT(*) FROM legacy"), 2);
}

TEST(Db, StagedRestoreReplacesTheDatabaseAndItsCompanions) {
  TempDir t;
  fs::path path = t.path() / "corvane.db";
  fs::path other = t.path() / "staging-source.db";
  {
    auto db = Db::open_with_key(other, kTestKey);
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->with([](Conn& c) { return c.exec("INSERT INTO settings (key, value) VALUES ('x', 'restored')"); }));
    // The truncating checkpoint moves everything into the main file, because only that file is
    // copied to the staging name.
    ASSERT_TRUE((*db)->with([](Conn& c) { return c.batch("PRAGMA wal_checkpoint(TRUNCATE)"); }));
  }
  ASSERT_TRUE(Db::open_with_key(path, kTestKey));
  fs::copy_file(other, db::sibling(path, "restore-pending"));
  { std::ofstream(db::sibling(path, "db-wal")) << "stale"; }
  { std::ofstream(db::sibling(path, "db-shm")) << "stale"; }
  // Stale -wal and -shm files sit beside the live database; the open moves the staged file in, and
  // its restored row is then readable.
  auto db = Db::open_with_key(path, kTestKey);
  ASSERT_TRUE(db) << db.error().text();
  EXPECT_FALSE(fs::exists(db::sibling(path, "restore-pending")));
  EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM settings WHERE value = 'restored'"), 1);
}

// Copies a database with its write-ahead log while the connection is still open: the files as
// a crash would leave them.
void crash_image(Db& db, const fs::path& from, const fs::path& to) {
  // Runs inside a with() call, so the copies are taken while the live connection still has the
  // database and its log open.
  db.with([&](Conn&) {
    for (const char* suffix : {"", "-wal", "-shm"})
      fs::copy_file(from.string() + suffix, to.string() + suffix);
  });
}

TEST(Db, RestorePickUpSurvivesACrashBetweenItsSteps) {
  TempDir t;
  const fs::path image = t.path() / "image.db", restored = t.path() / "restored.db";
  {
    auto db = Db::open_with_key(restored, kTestKey);
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->with([](Conn& c) {
      return c.exec("INSERT INTO settings (key, value) VALUES ('shop.name', 'Restored')");
    }));
  }
  auto live = Db::open_with_key(t.path() / "live.db", kTestKey);
  ASSERT_TRUE(live);
  // Rows that live only in the write-ahead log, as in a shop running when it was closed.
  ASSERT_TRUE((*live)->with([](Conn& c) -> Status {
    // Autocheckpoint off and a truncating checkpoint first, so every later write stays only in the
    // -wal file.
    TRY(c.batch("PRAGMA wal_autocheckpoint = 0; PRAGMA wal_checkpoint(TRUNCATE);"));
    // 300 blobs of 2000 bytes, about 600000 bytes, which is why the copied log must exceed 500000
    // bytes.
    TRY(c.batch(
        "CREATE TABLE sales_log (b BLOB);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO sales_log SELECT randomblob(2000) FROM n;"
        "INSERT INTO settings (key, value) VALUES ('shop.name', 'Live');"));
    return {};
  }));
  crash_image(**live, t.path() / "live.db", image);
  // Confirms the rows really sit in the log rather than in the main file.
  ASSERT_GT(fs::file_size(image.string() + "-wal"), 500000u);

  // The pick-up moves the live database aside, then its log, then the staged file in; a crash
  // may stop it after any of these.
  for (int done = 0; done <= 2; ++done) {
    // done counts the pick-up steps finished before the simulated crash: 0 none, 1 the database
    // moved to corvane.before-restore, 2 its -wal moved as well.
    SCOPED_TRACE(done);
    TempDir d;
    const fs::path path = d.path() / "corvane.db", kept = d.path() / "corvane.before-restore";
    for (const char* suffix : {"", "-wal", "-shm"})
      fs::copy_file(image.string() + suffix, path.string() + suffix);
    fs::copy_file(restored, db::sibling(path, "restore-pending"));
    if (done >= 1) fs::rename(path, kept);
    if (done >= 2) fs::rename(path.string() + "-wal", kept.string() + "-wal");

    {
      auto db = Db::open_with_key(path, kTestKey);
      ASSERT_TRUE(db) << db.error().text();
      // Wherever the pick-up stopped, the next open finishes it: the restored settings are live,
      // the live shop's sales_log is absent, and the pending file is consumed.
      EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM settings WHERE value = 'Restored'"), 1);
      EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'sales_log'"), 0);
      EXPECT_FALSE(fs::exists(db::sibling(path, "restore-pending")));
    }
    // The replaced shop, log included, is kept beside it.
    auto old = Db::open_with_key(kept, kTestKey);
    ASSERT_TRUE(old) << old.error().text();
    // All 300 log-only rows are in the kept copy, so the log travelled with the database and was
    // not dropped.
    EXPECT_EQ(count(**old, "SELECT COUNT(*) FROM sales_log"), 300);
    EXPECT_EQ(count(**old, "SELECT COUNT(*) FROM settings WHERE value = 'Live'"), 1);
  }
}

TEST(Db, KeptCopyIsReplacedByTheNextRestore) {
  TempDir t;
  const fs::path path = t.path() / "corvane.db", kept = t.path() / "corvane.before-restore";
  auto stage = [&](const char* name) {
    const fs::path src = t.path() / (std::string(name) + ".db");
    {
      auto db = Db::open_with_key(src, kTestKey);
      ASSERT_TRUE(db);
      ASSERT_TRUE((*db)->with([&](Conn& c) {
        return c.exec("INSERT INTO settings (key, value) VALUES ('shop.name', ?1)", name);
      }));
    }
    fs::copy_file(src, db::sibling(path, "restore-pending"));
  };
  auto shop_name = [&](const fs::path& p) {
    auto db = Db::open_with_key(p, kTestKey);
    EXPECT_TRUE(db) << db.error().text();
    return (*db)->with([](Conn& c) {
      return *c.query_one("SELECT value FROM settings WHERE key = 'shop.name'",
                          [](const Row& r) { return r.text(0); });
    });
  };
  stage("first");
  EXPECT_EQ(shop_name(path), "first");
  EXPECT_FALSE(fs::exists(kept)) << "nothing was there to keep";
  // Each pick-up replaces the kept copy with the database it displaced, so only the one before the
  // latest restore survives.
  stage("second");
  EXPECT_EQ(shop_name(path), "second");
  EXPECT_EQ(shop_name(kept), "first");
  stage("third");
  EXPECT_EQ(shop_name(path), "third");
  EXPECT_EQ(shop_name(kept), "second");
}

TEST(Db, ShortOrEmptyFilesAreTakenAsEncrypted) {
  TempDir t;
  fs::path path = t.path() / "corvane.db";
  { std::ofstream f(path); }  // empty: becomes a new encrypted database
  ASSERT_TRUE(Db::open_with_key(path, kTestKey));
  fs::path shorter = t.path() / "short" / "corvane.db";
  fs::create_directories(shorter.parent_path());
  { std::ofstream(shorter) << "SQLite"; }
  // A six-byte file is too short to carry the plain header, so it is taken as encrypted; the keyed
  // open then fails with a Db-kind error instead of converting it.
  auto r = Db::open_with_key(shorter, kTestKey);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), AppError::Kind::Db);
}

TEST(Db, KeyDerivation) {
  TempDir t;
  fs::path empty = t.path() / "empty-id", missing = t.path() / "missing", full = t.path() / "id";
  fs::path folder = t.path() / "a-directory", binary = t.path() / "not-text";
  { std::ofstream f(empty); }
  { std::ofstream(full) << "  abc123\n"; }
  { std::ofstream(binary) << "ab\xff\xfe"; }
  fs::create_directory(folder);
  // files are tried in order, and id is the expected result.
  struct Case {
    std::vector<fs::path> files;
    const char* id;
  } cases[] = {
      {{missing, missing}, "unknown-machine"},
      {{empty, full}, ""},  // an empty file is read, not skipped
      {{missing, full}, "abc123"},
      // Present but unreadable as text: the next file is tried.
      {{folder, full}, "abc123"},
      {{binary, full}, "abc123"},
      {{folder, binary}, "unknown-machine"},
  };
  // machine_id takes the first file that reads as text and trims surrounding whitespace ("
  // abc123\n" gives "abc123"). Missing files, directories and bytes unreadable as text pass on to
  // the next file, and if none qualifies the result is "unknown-machine". An empty file counts as
  // read and yields an empty id.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(db::machine_id(c.files), c.id);
  }
  // SHA-256("s:m"), lower-case hex.
  EXPECT_EQ(db::db_key_for("s", "m"),
            "308ef9d0e8da4ea373af56108c23acf30ffd39dd55560eedb119d042baacdc7f");
  // db_key gives 64 lower-case hex characters, the same form as db_key_for, and two calls return
  // the same key.
  std::string k = db::db_key();
  EXPECT_EQ(k.size(), 64u);
  EXPECT_EQ(k.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(k, db::db_key());
}

TEST(Db, FailedCommitLeavesNoTransactionOpen) {
  TempDir t;
  auto db = Db::open_with_key(t.path() / "corvane.db", kTestKey);
  ASSERT_TRUE(db);
  (*db)->with([](Conn& c) {
    ASSERT_TRUE(c.batch(
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"));
    auto tx = Tx::begin(c);
    ASSERT_TRUE(tx);
    // The row points at a parent that does not exist; the deferred constraint lets the insert
    // through until COMMIT.
    ASSERT_TRUE(c.exec("INSERT INTO child VALUES (99)"));
    auto r = tx->commit();  // the deferred foreign key fails at COMMIT
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "database error: FOREIGN KEY constraint failed");
    // After the failed commit the transaction is closed and the insert undone, so later statements
    // on this connection run outside any transaction.
    EXPECT_FALSE(c.in_transaction());
    EXPECT_EQ(*c.query_one("SELECT COUNT(*) FROM child", [](const Row& row) { return row.i64(0); }), 0);
  });
}

TEST(Db, DroppedTransactionRollsBack) {
  TempDir t;
  auto db = Db::open_with_key(t.path() / "corvane.db", kTestKey);
  ASSERT_TRUE(db);
  (*db)->with([](Conn& c) {
    {
      // tx leaves this scope without commit, and its destruction rolls the insert back.
      auto tx = Tx::begin(c);
      ASSERT_TRUE(c.exec("INSERT INTO settings (key, value) VALUES ('k', 'v')"));
    }
    EXPECT_FALSE(c.in_transaction());
    EXPECT_FALSE(*c.query_opt("SELECT value FROM settings WHERE key = 'k'", [](const Row& r) { return r.text(0); }));
  });
}

}  // namespace

namespace {
TEST(Db, OneStatementPerExec) {
  TempDir t;
  auto db = Db::open_with_key(t.path() / "corvane.db", kTestKey);
  ASSERT_TRUE(db);
  (*db)->with([](Conn& c) {
    // exec refuses text that holds two statements; a single statement followed by a semicolon is
    // accepted.
    auto r = c.exec("INSERT INTO settings (key, value) VALUES ('a', '1'); DELETE FROM settings");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "database error: Multiple statements provided");
    EXPECT_TRUE(c.exec("INSERT INTO settings (key, value) VALUES ('a', '1');"));
  });
}
}  // namespace
