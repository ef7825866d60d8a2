#include "db.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "build_config.hpp"
#include "files.hpp"
#include "text.hpp"

namespace corvane {
namespace fs = std::filesystem;

// ---- Row ----------------------------------------------------------------------------------

void Row::check(int i) const {
  if (i < 0 || i >= sqlite3_column_count(s_)) {
    std::cerr << "column index " << i << " out of range\n";
    std::abort();  // a programming error, not a data error
  }
}
bool Row::is_null(int i) const {
  check(i);
  return sqlite3_column_type(s_, i) == SQLITE_NULL;
}
int64_t Row::i64(int i) const {
  check(i);
  return sqlite3_column_int64(s_, i);
}
double Row::f64(int i) const {
  check(i);
  return sqlite3_column_double(s_, i);
}
std::string Row::text(int i) const {
  check(i);
  auto p = sqlite3_column_text(s_, i);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(s_, i));
}
std::optional<std::string> Row::opt_text(int i) const {
  if (is_null(i)) return std::nullopt;
  return text(i);
}
std::optional<int64_t> Row::opt_i64(int i) const {
  if (is_null(i)) return std::nullopt;
  return i64(i);
}
std::optional<double> Row::opt_f64(int i) const {
  if (is_null(i)) return std::nullopt;
  return f64(i);
}

// ---- Stmt ---------------------------------------------------------------------------------

Stmt::~Stmt() {
  if (s_) conn_->release(s_, std::move(key_));
}

static Status bind_rc(sqlite3* db, int rc) {
  if (rc == SQLITE_OK) return {};
  return std::unexpected(AppError::db(sqlite3_errmsg(db)));
}
Status Stmt::bind(int idx, std::nullptr_t) {
  return bind_rc(conn_->raw(), sqlite3_bind_null(s_, idx));
}
Status Stmt::bind(int idx, int64_t v) {
  return bind_rc(conn_->raw(), sqlite3_bind_int64(s_, idx, v));
}
Status Stmt::bind(int idx, double v) {
  return bind_rc(conn_->raw(), sqlite3_bind_double(s_, idx, v));
}
Status Stmt::bind(int idx, std::string_view v) {
  return bind_rc(conn_->raw(), sqlite3_bind_text64(s_, idx, v.data(), v.size(), SQLITE_TRANSIENT,
                                                   SQLITE_UTF8));
}

Result<bool> Stmt::step() {
  int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(conn_->last_error());
}

// ---- Conn ---------------------------------------------------------------------------------

static Result<Conn> open_flags(const fs::path& path, int flags, auto make) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return std::unexpected(AppError::db(msg));
  }
  sqlite3_extended_result_codes(db, 0);
  return make(db);
}

Result<Conn> Conn::open(const fs::path& path) {
  return open_flags(path,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                        SQLITE_OPEN_NOMUTEX,
                    [](sqlite3* db) { return Conn(db); });
}
Result<Conn> Conn::open_readonly(const fs::path& path) {
  return open_flags(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                    [](sqlite3* db) { return Conn(db); });
}

Conn::Conn(Conn&& o) noexcept : db_(o.db_), cache_(std::move(o.cache_)) { o.db_ = nullptr; }
Conn& Conn::operator=(Conn&& o) noexcept {
  if (this != &o) {
    close();
    db_ = o.db_;
    cache_ = std::move(o.cache_);
    o.db_ = nullptr;
  }
  return *this;
}
Conn::~Conn() { close(); }

void Conn::close() {
  for (auto& [_, s] : cache_) sqlite3_finalize(s);
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

AppError Conn::last_error() const { return AppError::db(sqlite3_errmsg(db_)); }

Status Conn::batch(std::string_view sql) {
  std::string owned(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, owned.c_str(), nullptr, nullptr, &err);
  if (rc == SQLITE_OK) return {};
  std::string msg = err ? err : sqlite3_errmsg(db_);
  sqlite3_free(err);
  return std::unexpected(AppError::db(msg));
}

Result<Stmt> Conn::prepare(std::string_view sql) {
  std::string key(sql);
  if (auto it = cache_.find(key); it != cache_.end()) {
    sqlite3_stmt* s = it->second;
    cache_.erase(it);
    return Stmt(this, s, std::move(key));
  }
  sqlite3_stmt* s = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()),
                              SQLITE_PREPARE_PERSISTENT, &s, &tail);
  if (rc != SQLITE_OK) return std::unexpected(last_error());
  if (!s) return std::unexpected(AppError::db("not an SQL statement"));
  // One statement per call: text after it would otherwise be dropped without a word.
  if (tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    sqlite3_finalize(s);
    return std::unexpected(AppError::db("Multiple statements provided"));
  }
  return Stmt(this, s, std::move(key));
}

void Conn::release(sqlite3_stmt* s, std::string key) {
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (!db_) {
    sqlite3_finalize(s);
    return;
  }
  auto [it, inserted] = cache_.emplace(std::move(key), s);
  if (!inserted) sqlite3_finalize(s);  // a twin is already cached
}

// ---- Tx -----------------------------------------------------------------------------------

Result<Tx> Tx::begin(Conn& c) {
  TRY(c.batch("BEGIN"));
  return Tx(c);
}

Tx::~Tx() {
  // Nothing useful can be done with a failed ROLLBACK here: the caller is already returning
  // the error that made it drop the transaction, and that error is the one to report.
  if (!done_ && c_->in_transaction()) (void)c_->batch("ROLLBACK");
}

Status Tx::commit() {
  done_ = true;
  auto r = c_->batch("COMMIT");
  if (!r && c_->in_transaction()) (void)c_->batch("ROLLBACK");
  return r;
}

// ---- Db -----------------------------------------------------------------------------------

void Db::check_poison() const {
  if (poisoned_) {
    std::cerr << "db mutex poisoned\n";
    std::abort();
  }
}

namespace db {

static std::string trim_ws(std::string s) {
  const char* ws = " \t\r\n\v\f";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// The whole file as text; none when it cannot be opened or read (a directory, an I/O error)
// or is not UTF-8 text.
static std::optional<std::string> read_text_file(const fs::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    // U+FFFD stands for a bad byte unless the file really holds its three bytes.
    bool bad = text::next_code_point(text, i) == 0xFFFD &&
               text.compare(start, i - start, "\xEF\xBF\xBD") != 0;
    if (bad) return std::nullopt;
  }
  return text;
}

std::string machine_id(const std::vector<fs::path>& candidates) {
  for (const auto& p : candidates) {
    if (auto text = read_text_file(p)) return trim_ws(std::move(*text));
  }
  return "unknown-machine";
}

std::string machine_id() { return machine_id({"/var/lib/dbus/machine-id", "/etc/machine-id"}); }

std::string db_key_for(std::string_view secret, std::string_view machine) {
  std::string input;
  input.reserve(secret.size() + 1 + machine.size());
  input.append(secret).append(":").append(machine);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(input.data(), input.size(), digest, &len, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  OPENSSL_cleanse(input.data(), input.size());
  return out;
}

std::string db_key() { return db_key_for(build::app_secret(), machine_id()); }

std::string raw_key_literal(const std::string& hex_key) { return "\"x'" + hex_key + "'\""; }

fs::path sibling(const fs::path& db_path, std::string_view ext) {
  fs::path p = db_path;
  p.replace_extension(std::string(ext));
  return p;
}

static std::string os_error(const std::error_code& ec) { return ec.message(); }

static bool is_plain_sqlite(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char head[16];
  if (!in.read(head, 16)) return false;
  return std::memcmp(head, "SQLite format 3\0", 16) == 0;
}

// An unencrypted database left by an earlier version is exported once into an encrypted
// copy, which then replaces it.
static Status encrypt_plain(const fs::path& path, const std::string& key) {
  fs::path tmp = sibling(path, "db.enc-tmp");
  files::remove_quietly(tmp);
  files::make_private(tmp);
  {
    TRY_ASSIGN(Conn plain, Conn::open(path));
    (void)plain.batch("PRAGMA wal_checkpoint(TRUNCATE);");
    TRY_ASSIGN(Stmt attach, plain.prepare("ATTACH DATABASE ?1 AS enc KEY ?2"));
    TRY(attach.bind_all(tmp.string(), "x'" + key + "'"));
    TRY(attach.step());
    TRY(plain.batch("SELECT sqlcipher_export('enc'); DETACH DATABASE enc;"));
  }
  TRY(files::publish(tmp, path));
  files::remove_quietly(sibling(path, "db-wal"));
  files::remove_quietly(sibling(path, "db-shm"));
  return {};
}

// `p` with the engine's suffix for its write-ahead log or its index ("-wal", "-shm").
static fs::path companion(const fs::path& p, const char* suffix) { return p.string() + suffix; }

static Result<bool> present(const fs::path& p) {
  std::error_code ec;
  bool found = fs::exists(p, ec);
  if (ec) return fail(os_error(ec));
  return found;
}

static Status rename_over(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return fail(os_error(ec));
  return {};
}

// Swaps a staged restore in. The replaced database is kept beside it, with its write-ahead
// log, under one fixed name until the next restore, so a wrong restore never destroys the
// only copy of the data. The old log leaves the database's name before the restored file
// takes it: replayed into the restored file it would ruin it for good. Each step finds its
// own starting point, so a crash anywhere is finished by the next open.
static Status pick_up_restore(const fs::path& path) {
  const fs::path staged = sibling(path, "restore-pending");
  TRY_ASSIGN(bool pending, present(staged));
  if (!pending) return {};
  const fs::path kept = sibling(path, "before-restore");
  TRY_ASSIGN(bool live, present(path));
  if (live) {
    for (const char* suffix : {"", "-wal", "-shm"}) files::remove_quietly(companion(kept, suffix));
    TRY(rename_over(path, kept));
    files::restrict_if_present(kept);
  }
  const fs::path wal = companion(path, "-wal");
  TRY_ASSIGN(bool has_wal, present(wal));
  if (has_wal) {
    TRY_ASSIGN(bool has_kept, present(kept));
    if (has_kept) {
      TRY(rename_over(wal, companion(kept, "-wal")));
    } else {
      std::error_code ec;
      fs::remove(wal, ec);
      if (ec) return fail(os_error(ec));
    }
  }
  files::remove_quietly(companion(path, "-shm"));  // without a log it only gets rebuilt
  files::sync_folder_of(path);  // the moves above reach the disk before the one below
  TRY(rename_over(staged, path));
  files::sync_folder_of(path);
  return {};
}

}  // namespace db

Result<std::shared_ptr<Db>> Db::open(const fs::path& path) {
  return open_with_key(path, db::db_key());
}

Result<std::shared_ptr<Db>> Db::open_with_key(const fs::path& path, const std::string& key) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);  // a failure shows up at the open below
  }

  TRY(db::pick_up_restore(path));
  if (db::is_plain_sqlite(path)) TRY(db::encrypt_plain(path, key));
  // The data is the shop's alone; the engine gives its log and index the file's own mode.
  files::make_private(path);
  files::restrict_if_present(db::sibling(path, "db-wal"));
  files::restrict_if_present(db::sibling(path, "db-shm"));

  TRY_ASSIGN(Conn c, Conn::open(path));
  TRY(c.batch("PRAGMA key = " + db::raw_key_literal(key) + ";"));
  TRY(c.batch(
      "PRAGMA journal_mode = WAL;"
      "PRAGMA synchronous = NORMAL;"
      "PRAGMA foreign_keys = ON;"
      "PRAGMA busy_timeout = 5000;"
      "PRAGMA cache_size = -16000;"
      "PRAGMA temp_store = MEMORY;"
      "PRAGMA mmap_size = 134217728;"));
  TRY(db::migrate(c));
  return std::shared_ptr<Db>(new Db(std::move(c), path));
}

namespace db {

Result<int64_t> next_number(Conn& c, std::string_view counter, std::string_view table,
                            std::optional<std::string_view> condition) {
  std::string where = condition ? " WHERE " + std::string(*condition) : "";
  std::string sql = "SELECT MAX((SELECT value FROM counters WHERE name = ?1), "
                    "(SELECT COALESCE(MAX(number), 0) FROM " +
                    std::string(table) + where + ")) + 1";
  TRY_ASSIGN(auto n, c.query_one(sql, [](const Row& r) { return r.opt_i64(0); }, counter));
  if (!n) return std::unexpected(AppError::db("Invalid column type Null at index: 0, name: next"));
  TRY(c.exec("UPDATE counters SET value = ?1 WHERE name = ?2", *n, counter));
  return *n;
}

}  // namespace db
}  // namespace corvane
