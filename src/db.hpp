#pragma once
// Thin RAII layer over the SQLCipher C API, the one database handle `Db`, key derivation,
// numbering counters. Every module reaches the connection through `Db::with`.
#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "error.hpp"

namespace corvane {

// One result row; column getters check the index.
class Row {
 public:
  explicit Row(sqlite3_stmt* s) : s_(s) {}
  bool is_null(int i) const;
  int64_t i64(int i) const;
  double f64(int i) const;
  bool flag(int i) const { return i64(i) != 0; }
  std::string text(int i) const;  // NULL reads as ""
  std::optional<std::string> opt_text(int i) const;
  std::optional<int64_t> opt_i64(int i) const;
  std::optional<double> opt_f64(int i) const;
  int columns() const { return sqlite3_column_count(s_); }

 private:
  void check(int i) const;
  sqlite3_stmt* s_;
};

class Conn;

// A prepared statement borrowed from the connection's cache; resets itself when dropped.
class Stmt {
 public:
  Stmt(Stmt&& o) noexcept : conn_(o.conn_), s_(o.s_), key_(std::move(o.key_)) { o.s_ = nullptr; }
  Stmt& operator=(Stmt&&) = delete;
  Stmt(const Stmt&) = delete;
  ~Stmt();

  Status bind(int idx, std::nullptr_t);
  Status bind(int idx, int64_t v);
  Status bind(int idx, int v) { return bind(idx, static_cast<int64_t>(v)); }
  Status bind(int idx, bool v) { return bind(idx, static_cast<int64_t>(v ? 1 : 0)); }
  Status bind(int idx, double v);
  Status bind(int idx, std::string_view v);  // copied by the engine
  Status bind(int idx, const std::string& v) { return bind(idx, std::string_view(v)); }
  Status bind(int idx, const char* v) { return bind(idx, std::string_view(v)); }
  template <class T>
  Status bind(int idx, const std::optional<T>& v) {
    if (!v) return bind(idx, nullptr);
    return bind(idx, *v);
  }

  template <class... P>
  Status bind_all(const P&... p) {
    int i = 0;
    Status st;
    ((st ? (st = bind(++i, p), 0) : 0), ...);
    return st;
  }

  // Advances one row: true while a row is available, false when done.
  Result<bool> step();
  Row row() const { return Row(s_); }
  sqlite3_stmt* raw() const { return s_; }

 private:
  friend class Conn;
  Stmt(Conn* c, sqlite3_stmt* s, std::string key) : conn_(c), s_(s), key_(std::move(key)) {}
  Conn* conn_;
  sqlite3_stmt* s_;
  std::string key_;  // the SQL text it is cached under
};

class Conn {
 public:
  // Flags: read-write, create, URI names, no engine mutex (the Db lock serialises all use).
  static Result<Conn> open(const std::filesystem::path& path);
  static Result<Conn> open_readonly(const std::filesystem::path& path);
  Conn(Conn&& o) noexcept;
  Conn& operator=(Conn&& o) noexcept;
  Conn(const Conn&) = delete;
  ~Conn();

  // Several statements without parameters.
  Status batch(std::string_view sql);
  Result<Stmt> prepare(std::string_view sql);

  // One statement with positional parameters ?1, ?2, ...; returns the changed-row count.
  template <class... P>
  Result<int64_t> exec(std::string_view sql, const P&... params) {
    TRY_ASSIGN(Stmt st, prepare(sql));
    TRY(st.bind_all(params...));
    for (;;) {
      TRY_ASSIGN(bool more, st.step());
      if (!more) break;
    }
    return changes();
  }

  // First row mapped, or none when the query gives no row.
  template <class F, class... P>
  auto query_opt(std::string_view sql, F&& map, const P&... params)
      -> Result<std::optional<decltype(map(std::declval<const Row&>()))>> {
    TRY_ASSIGN(Stmt st, prepare(sql));
    TRY(st.bind_all(params...));
    TRY_ASSIGN(bool has, st.step());
    if (!has) return std::nullopt;
    return map(st.row());
  }

  // First row mapped; no row is the engine's "Query returned no rows".
  template <class F, class... P>
  auto query_one(std::string_view sql, F&& map, const P&... params)
      -> Result<decltype(map(std::declval<const Row&>()))> {
    TRY_ASSIGN(auto r, query_opt(sql, map, params...));
    if (!r) return std::unexpected(AppError::db("Query returned no rows"));
    return std::move(*r);
  }

  template <class F, class... P>
  auto query(std::string_view sql, F&& map, const P&... params)
      -> Result<std::vector<decltype(map(std::declval<const Row&>()))>> {
    std::vector<decltype(map(std::declval<const Row&>()))> out;
    TRY_ASSIGN(Stmt st, prepare(sql));
    TRY(st.bind_all(params...));
    for (;;) {
      TRY_ASSIGN(bool more, st.step());
      if (!more) break;
      out.push_back(map(st.row()));
    }
    return out;
  }

  int64_t last_insert_id() const { return sqlite3_last_insert_rowid(db_); }
  int64_t changes() const { return sqlite3_changes64(db_); }
  bool in_transaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }
  sqlite3* raw() const { return db_; }
  AppError last_error() const;

 private:
  friend class Stmt;
  explicit Conn(sqlite3* db) : db_(db) {}
  void release(sqlite3_stmt* s, std::string key);
  void close();
  sqlite3* db_ = nullptr;
  // Statements are kept prepared between commands; a statement in use is taken out of the
  // map, so a nested query with the same text simply prepares a second one.
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// An explicit transaction; rolls back when dropped without commit(), so no early return can
// leave the connection inside a transaction.
class Tx {
 public:
  static Result<Tx> begin(Conn& c);
  Tx(Tx&& o) noexcept : c_(o.c_), done_(o.done_) { o.done_ = true; }
  Tx(const Tx&) = delete;
  ~Tx();
  // A failed COMMIT rolls back when the engine is still inside the transaction and returns
  // the COMMIT's own error.
  Status commit();

 private:
  explicit Tx(Conn& c) : c_(&c) {}
  Conn* c_;
  bool done_ = false;
};

// The one database connection behind a non-re-entrant mutex.
class Db {
 public:
  // Applies a staged restore, encrypts a plain file once, keys, configures and migrates.
  static Result<std::shared_ptr<Db>> open(const std::filesystem::path& path);
  // Same, with a key given by the caller (tests).
  static Result<std::shared_ptr<Db>> open_with_key(const std::filesystem::path& path,
                                                   const std::string& hex_key);

  template <class F>
  auto with(F&& f) -> decltype(f(std::declval<Conn&>())) {
    std::lock_guard lock(mu_);
    check_poison();
    struct Guard {
      Db* d;
      bool ok = false;
      ~Guard() {
        if (!ok) d->poisoned_ = true;
      }
    } g{this};
    if constexpr (std::is_void_v<decltype(f(conn_))>) {
      f(conn_);
      g.ok = true;
    } else {
      auto r = f(conn_);
      g.ok = true;
      return r;
    }
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  Db(Conn c, std::filesystem::path p) : conn_(std::move(c)), path_(std::move(p)) {}
  void check_poison() const;
  std::mutex mu_;
  Conn conn_;
  std::filesystem::path path_;
  bool poisoned_ = false;
};

namespace db {

// The machine identifier: first of the files that can be read, trimmed; else "unknown-machine".
std::string machine_id(const std::vector<std::filesystem::path>& candidates);
std::string machine_id();
// SHA-256 of "<secret>:<machine id>" as 64 lower-case hex digits.
std::string db_key_for(std::string_view secret, std::string_view machine);
std::string db_key();
// x'<hex>' as a double-quoted SQL string, the raw-key form SQLCipher takes.
std::string raw_key_literal(const std::string& hex_key);

// File names beside the database: the path with its extension replaced.
std::filesystem::path sibling(const std::filesystem::path& db_path, std::string_view ext);

// Brings the schema up to date; the migrations live in db_schema.cpp.
Status migrate(Conn& c);
Status migrate_to(Conn& c, int upto);
int schema_version_count();

// Next number of a series, inside the caller's transaction. `table` and `condition` are
// spliced into the SQL, so callers pass only fixed texts of their own.
Result<int64_t> next_number(Conn& c, std::string_view counter, std::string_view table,
                            std::optional<std::string_view> condition = std::nullopt);

}  // namespace db
}  // namespace corvane
