#include <sys/stat.h>

#include "test_support.hpp"

using corvane::json;
using corvane::test::Driver;
using corvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// The shop's data stays the owner's alone even in a data folder that someone else made
// open to all, under the usual umask.
TEST(Files, DataFilesAreOwnerOnly) {
  mode_t old_mask = ::umask(022);
  TempDir home;
  const fs::path dir = corvane::test::app_dir_under(home.path());
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms(0755), fs::perm_options::replace);

  Driver d(home.path());
  ASSERT_EQ(d.send("create_employee",
                   {{"input", {{"name", "Olga"}, {"role", "owner"}, {"password", "pw"}}}}),
            json({{"ok", 1}}));
  ASSERT_TRUE(d.send("sign_in_employee", {{"id", 1}, {"password", "pw"}}).contains("ok"));
  json made = d.send("backup_database", {{"passphrase", "a passphrase"}});
  ASSERT_TRUE(made.contains("ok")) << made;
  const fs::path backup = made["ok"].get<std::string>();
  ASSERT_EQ(d.send("record_first_render", {{"firstRenderMs", 5}}), json({{"ok", nullptr}}));
  ASSERT_EQ(d.send("restore_database", {{"path", backup.string()}, {"passphrase", "a passphrase"}}),
            json({{"ok", nullptr}}));

  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir / "backups"), 0700u);
  for (const char* name : {"corvane.db", "corvane.db-wal", "corvane.db-shm", "startup.log",
                           "corvane.restore-pending"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(dir / name));
    EXPECT_EQ(mode_of(dir / name), 0600u);
  }
  EXPECT_EQ(mode_of(backup), 0600u);

  // A database left readable by an earlier version is tightened at the next start, which
  // also picks the restore up and keeps the replaced file.
  d.stop();
  fs::permissions(dir / "corvane.db", fs::perms(0644), fs::perm_options::replace);
  d.restart(home.path());
  ASSERT_TRUE(d.send("list_employees").contains("ok"));
  EXPECT_EQ(mode_of(dir / "corvane.db"), 0600u);
  EXPECT_EQ(mode_of(dir / "corvane.before-restore"), 0600u);
  ::umask(old_mask);
}

}  // namespace
