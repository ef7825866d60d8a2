#include "backup.hpp"

#include <algorithm>
#include <ctime>

#include "files.hpp"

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

// The engine takes a key text of this shape as a raw key and skips the passphrase derivation.
bool raw_key_shaped(std::string_view passphrase) {
  return passphrase.size() >= 3 && (passphrase[0] == 'x' || passphrase[0] == 'X') &&
         passphrase[1] == '\'' && passphrase.back() == '\'';
}

// A database file and the journal files the engine may leave beside it.
void remove_with_journals(const fs::path& p) {
  files::remove_quietly(p);
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    files::remove_quietly(p.string() + suffix);
}

// Where a file is written before it is complete: a name that is neither listed nor opened
// at the next start.
fs::path in_progress(const fs::path& final_path) { return final_path.string() + ".part"; }

// Writes `file` through `write` under its in-progress name and moves it into place only once
// complete; a failure leaves nothing behind.
template <class F>
Status write_then_publish(const fs::path& file, F&& write) {
  const fs::path part = in_progress(file);
  remove_with_journals(part);
  files::make_private(part);
  Status st = write(part);
  if (st) st = files::publish(part, file);
  if (!st) remove_with_journals(part);
  return st;
}

// The whole schema up to a recorded version must be there: a file cut short while it was
// written holds only some of the tables, or none of the migration rows, and would replace
// the shop with an empty one or with a file that never opens again.
Status check_complete(Conn& src) {
  auto versions = src.query("SELECT version FROM schema_migrations ORDER BY version",
                            [](const Row& r) { return r.i64(0); });
  if (!versions) return fail(kWrongPassphrase);
  const int64_t known = db::schema_version_count();
  bool numbered = !versions->empty();
  for (size_t i = 0; i < versions->size(); ++i)
    numbered = numbered && (*versions)[i] == static_cast<int64_t>(i) + 1;
  if (!numbered) return fail(kIncomplete);
  if (static_cast<int64_t>(versions->size()) > known) return fail(kNewer);

  auto names = [](Conn& c) {
    return c.query("SELECT name FROM sqlite_master WHERE type = 'table'",
                   [](const Row& r) { return r.text(0); });
  };
  TRY_ASSIGN(Conn reference, Conn::open(":memory:"));
  TRY(db::migrate_to(reference, static_cast<int>(versions->size())));
  TRY_ASSIGN(auto expected, names(reference));
  auto present = names(src);
  if (!present) return fail(kCorrupted);
  for (const auto& table : expected) {
    if (std::find(present->begin(), present->end(), table) == present->end())
      return fail(kIncomplete);
  }
  // A check that cannot even run says the file cannot be read.
  auto check = src.query_one("PRAGMA quick_check", [](const Row& r) { return r.text(0); });
  if (!check || *check != "ok") return fail(kCorrupted);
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

// Files of backups that were cut off (the process killed, the machine stopped) part-way.
void remove_leftovers(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (it->path().filename().string().find(".db.part") != std::string::npos)
      files::remove_quietly(it->path());
  }
}

}  // namespace

std::string file_name(std::time_t when) {
  std::tm lt{};
  localtime_r(&when, &lt);
  char buf[64];
  std::strftime(buf, sizeof buf, "corvane-backup-%Y-%m-%d_%H%M%S.db", &lt);
  return buf;
}

Result<std::vector<BackupFile>> list(const fs::path& folder) {
  std::vector<BackupFile> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;  // no folder yet: nothing backed up
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension().string() != ".db") continue;
    std::error_code size_ec;
    auto bytes = fs::file_size(p, size_ec);
    out.push_back(BackupFile{p.filename().string(), p.string(),
                             size_ec ? 0 : static_cast<int64_t>(bytes >> 10)});
  }
  // The folder stopped reading part-way: a shortened list would hide backups without a word.
  if (ec) return fail("Could not read the backups folder: " + ec.message() + ".");
  std::stable_sort(out.begin(), out.end(),
                   [](const BackupFile& a, const BackupFile& b) { return a.name > b.name; });
  return out;
}

Status export_encrypted(Db& db, const fs::path& dest, const Secret& passphrase) {
  if (raw_key_shaped(passphrase.view())) return fail(kRawKeyShaped);
  remove_leftovers(dest.parent_path());
  // Replaces a backup of the same name (made within the same second) only once complete.
  return write_then_publish(dest, [&](const fs::path& part) {
    return db.with([&](Conn& c) -> Status {
      // Best effort: the export reads the WAL too.
      (void)c.batch("PRAGMA wal_checkpoint(TRUNCATE);");
      // A text key (not the x'…' form) makes SQLCipher derive the file key from the passphrase.
      return export_into(c, "backup", part, passphrase.view());
    });
  });
}

Status stage_restore(const fs::path& db_path, const fs::path& backup_path,
                     const Secret& passphrase, const std::string& machine_key) {
  std::error_code ec;
  if (!fs::exists(backup_path, ec)) return fail("Backup file not found.");

  const fs::path staged = db::sibling(db_path, "restore-pending");
  // A new attempt cancels any restore staged before, even if this one fails its checks.
  files::remove_quietly(staged);

  if (raw_key_shaped(passphrase.view())) return fail(kRawKeyShaped);
  // An empty key would leave the file unkeyed; no backup is made with one.
  if (passphrase.empty()) return fail(kWrongPassphrase);

  TRY_ASSIGN(Conn src, Conn::open(never_uri(backup_path)));
  if (passphrase.size() > static_cast<size_t>(INT32_MAX) ||
      sqlite3_key(src.raw(), passphrase.c_str(), static_cast<int>(passphrase.size())) != SQLITE_OK)
    return fail(src.last_error());
  TRY(check_complete(src));

  // Written under a name Db::open ignores: a half-written staging file would otherwise
  // replace the database at the next start.
  return write_then_publish(staged, [&](const fs::path& part) {
    std::string raw_key = "x'" + machine_key + "'";
    Status exported = export_into(src, "staged", part, raw_key);
    Secret::wipe(raw_key);
    return exported;
  });
}

}  // namespace backup
}  // namespace corvane
