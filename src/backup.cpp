#include "backup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace corvane {
namespace fs = std::filesystem;

void to_json(ojson& j, const BackupFile& b) {
  j = ojson{{"name", b.name}, {"path", b.path}, {"size_kb", b.size_kb}};
}

namespace backup {
namespace {

// Absolute, so that a name beginning with "file:" is never read as a URI with options.
fs::path never_uri(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a;
}

void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// A database file and the journal files the engine may leave beside it.
void remove_with_journals(const fs::path& p) {
  remove_quietly(p);
  for (const char* suffix : {"-journal", "-wal", "-shm"}) remove_quietly(p.string() + suffix);
}

Status fsync_path(const fs::path& p, int flags) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  if (rc != 0) return fail(std::strerror(err));
  return {};
}

// Copies every table of `c` into `file`, attached under `schema` (one of this file's own
// names). The file path and the key travel as bound parameters, so neither can change the
// statement. The file is detached again whatever happened, so a later attempt can attach.
Status export_into(Conn& c, const std::string& schema, const fs::path& file,
                   std::string_view key) {
  {
    TRY_ASSIGN(Stmt attach, c.prepare("ATTACH DATABASE ?1 AS " + schema + " KEY ?2"));
    TRY(attach.bind_all(never_uri(file).string(), key));
    TRY(attach.step());
  }
  // With memory mapping on (the live connection has it), SQLCipher writes the new file with an
  // all-zero key-derivation salt, so every backup with the same passphrase would share one
  // derived key. The attached file is therefore written without it.
  Status exported = c.batch("PRAGMA " + schema + ".mmap_size = 0;");
  if (exported) exported = c.batch("SELECT sqlcipher_export('" + schema + "');");
  Status detached = c.batch("DETACH DATABASE " + schema + ";");
  if (!exported) return exported;
  return detached;
}

}  // namespace

std::string file_name(std::time_t when) {
  std::tm lt{};
  localtime_r(&when, &lt);
  char buf[64];
  std::strftime(buf, sizeof buf, "corvane-backup-%Y-%m-%d_%H%M%S.db", &lt);
  return buf;
}

std::vector<BackupFile> list(const fs::path& folder) {
  std::vector<BackupFile> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;  // no folder yet: nothing backed up
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (p.extension().string() != ".db") continue;
    std::error_code size_ec;
    auto bytes = fs::file_size(p, size_ec);
    out.push_back(BackupFile{p.filename().string(), p.string(),
                             size_ec ? 0 : static_cast<int64_t>(bytes >> 10)});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const BackupFile& a, const BackupFile& b) { return a.name > b.name; });
  return out;
}

Status export_encrypted(Db& db, const fs::path& dest, const Secret& passphrase) {
  remove_quietly(dest);  // a backup within the same second replaces the earlier one
  Status st = db.with([&](Conn& c) -> Status {
    (void)c.batch("PRAGMA wal_checkpoint(TRUNCATE);");  // best effort: the export reads the WAL too
    // A text key (not the x'…' form) makes SQLCipher derive the file key from the passphrase.
    return export_into(c, "backup", dest, passphrase.view());
  });
  // A partial file would be listed as a backup and fail only when someone needs it.
  if (!st) remove_with_journals(dest);
  return st;
}

Status stage_restore(const fs::path& db_path, const fs::path& backup_path,
                     const Secret& passphrase, const std::string& machine_key) {
  std::error_code ec;
  if (!fs::exists(backup_path, ec)) return fail("Backup file not found.");

  const fs::path staged = db::sibling(db_path, "restore-pending");
  const fs::path tmp = db::sibling(db_path, "restore-tmp");
  // A new attempt cancels any restore staged before, even if this one fails its checks.
  remove_quietly(staged);
  remove_with_journals(tmp);

  {
    TRY_ASSIGN(Conn src, Conn::open(never_uri(backup_path)));
    if (passphrase.size() > static_cast<size_t>(INT32_MAX) ||
        sqlite3_key(src.raw(), passphrase.c_str(), static_cast<int>(passphrase.size())) !=
            SQLITE_OK)
      return fail(src.last_error());
    auto migrations = src.query_one("SELECT COUNT(*) FROM schema_migrations",
                                    [](const Row& r) { return r.i64(0); });
    if (!migrations)
      return fail("Could not open that backup - wrong passphrase, or not a Corvane backup.");
    // A check that cannot run at all is not taken as a verdict on the file.
    auto check = src.query_one("PRAGMA quick_check", [](const Row& r) { return r.text(0); });
    if (check && *check != "ok")
      return fail(
          "That backup file looks corrupted, so it can't be restored safely. Try an earlier "
          "backup.");

    // Written under a name Db::open ignores, and renamed into place only once complete: a
    // half-written staging file would otherwise replace the database at the next start.
    std::string raw_key = "x'" + machine_key + "'";
    Status exported = export_into(src, "staged", tmp, raw_key);
    Secret::wipe(raw_key);
    if (!exported) {
      remove_with_journals(tmp);
      return exported;
    }
  }

  if (Status synced = fsync_path(tmp, O_RDONLY); !synced) {
    remove_with_journals(tmp);
    return synced;
  }
  fs::rename(tmp, staged, ec);
  if (ec) {
    remove_with_journals(tmp);
    return fail(ec.message());
  }
  // Makes the rename itself durable; a failure here leaves a complete file either way.
  (void)fsync_path(staged.parent_path().empty() ? fs::path(".") : staged.parent_path(),
                   O_RDONLY | O_DIRECTORY);
  return {};
}

}  // namespace backup
}  // namespace corvane
